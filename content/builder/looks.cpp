// Drawing of rooms, actions, items, code locks and releases; see looks.hpp.
#include "content/builder/looks.hpp"

#include <cairo.h>
#include <cmath>
#include <stdexcept>

#include "content/builder/shapes.hpp"

namespace content::looks {

using paint::Color;
using paint::hex;
using paint::Painter;

namespace {

// The fallback stands in for a missing key only; a value that is not a number throws.
double num(const json& j, const char* k, double f) { return j.contains(k) ? j[k].get<double>() : f; }
Color col(const json& j, const char* k, const char* f) { return shapes::color(j, k, f); }

// The chip's keys replace those of the look whole, lists included: a look with open false and a
// colour, under a chip with open true, gives an open thing in the same colour. A chip number out
// of range gives the look alone.
json merged(const stage::Action& a, int chip) {
  json m = a.look;
  if (!m.is_object()) m = json::object();
  if (chip >= 0 && chip < static_cast<int>(a.chips.size()) && a.chips[chip].is_object())
    for (auto& [k, v] : a.chips[chip].items()) m[k] = v;
  return m;
}

// Measures are mostly fractions of w and h, so one drawing fits every size. Painting runs from
// back to front, and the contents show only when the box is open.
void box(Painter& p, double w, double h, const json& m) {
  Color wood = col(m, "c", "#b07a4a"), band = col(m, "band", "#caa55a");
  bool open = m.value("open", false);
  p.shadow(w / 2, h * 0.98, w * 0.52, h * 0.05);
  if (open) {
    Color inner = wood.shade(-0.25);
    p.poly({w * 0.03, h * 0.44, w * 0.97, h * 0.44, w * 0.9, h * 0.06, w * 0.1, h * 0.06}, inner);
    p.poly({w * 0.08, h * 0.42, w * 0.92, h * 0.42, w * 0.86, h * 0.11, w * 0.14, h * 0.11}, inner.shade(0.12));
    p.rect(w * 0.05, h * 0.42, w * 0.9, h * 0.14, wood.shade(-0.6));
    shapes::draw_list(p, m.value("contents", json::array()));
    // The front board is painted after the contents and hides what reaches below 0.52 of the
    // height, so things seem to stand inside. In a box 400 high, that is everything under 208.
    p.rrect(w * 0.04, h * 0.52, w * 0.92, h * 0.46, 10, wood);
    paint::wood_grain(p, w * 0.05, h * 0.56, w * 0.9, h * 0.4, wood);
    p.rect(w * 0.04, h * 0.52, w * 0.92, h * 0.05, wood.shade(0.18));
  } else {
    p.rrect(w * 0.04, h * 0.42, w * 0.92, h * 0.56, 10, wood);
    paint::wood_grain(p, w * 0.05, h * 0.46, w * 0.9, h * 0.5, wood);
    p.rrect(0, h * 0.3, w, h * 0.16, 16, wood.shade(0.1));
    p.rect(0, h * 0.41, w, h * 0.05, wood.shade(-0.2));
    p.rrect(w * 0.47, h * 0.43, w * 0.06, h * 0.1, 4, band);
  }
  // The bands start at the front board's top when open and at the lid's top when closed. Both end
  // at 0.98 of the height, as 0.52 + 0.46 and 0.3 + 0.68 agree.
  p.rect(w * 0.12, h * (open ? 0.52 : 0.3), w * 0.05, h * (open ? 0.46 : 0.68), band);
  p.rect(w * 0.83, h * (open ? 0.52 : 0.3), w * 0.05, h * (open ? 0.46 : 0.68), band);
  p.line(w * 0.06, h * 0.75, w * 0.94, h * 0.75, wood.shade(-0.15), 4);
}

void cabinet(Painter& p, double w, double h, const json& m) {
  Color wood = col(m, "c", "#b07a4a"), knob = col(m, "knob", "#d9b46a");
  int doors = m.value("doors", 1);
  bool open = m.value("open", false);
  if (open) {
    Color inner = wood.shade(-0.55);
    p.rect(0, 0, w, h, inner);
    p.rect(0, 0, w, h * 0.08, inner.shade(-0.3));
    if (m.contains("shelf")) {
      // The shelf is given as a fraction of the height: 0.5 in a cabinet 600 high puts it at 300.
      double sy = h * m["shelf"].get<double>();
      p.rect(0, sy, w, 16, wood.shade(-0.1));
    }
    p.rect(0, h * 0.9, w, h * 0.1, wood.shade(-0.3));
    shapes::draw_list(p, m.value("contents", json::array()));
    // The opened leaves are seen almost edge on and are painted after the contents, so they cover
    // whatever stands too near the sides. A pair gets narrower leaves than a single door.
    double dw = w * (doors == 2 ? 0.12 : 0.16);
    p.poly({0, 0, dw, h * 0.05, dw, h * 0.95, 0, h}, wood.shade(0.1));
    p.line(dw * 0.6, h * 0.45, dw * 0.6, h * 0.55, knob, 8);
    if (doors == 2) p.poly({w, 0, w - dw, h * 0.05, w - dw, h * 0.95, w, h}, wood.shade(0.1));
  } else {
    double dw = w / doors;
    for (int i = 0; i < doors; ++i) {
      double x = dw * i;
      p.rrect(x + 3, 3, dw - 6, h - 6, 8, wood);
      p.rrect(x + dw * 0.14, h * 0.1, dw * 0.72, h * 0.8, 6, wood.shade(0.08));
      paint::wood_grain(p, x + dw * 0.15, h * 0.11, dw * 0.7, h * 0.78, wood.shade(0.08));
      p.rrect_stroke(x + dw * 0.14, h * 0.1, dw * 0.72, h * 0.8, 6, wood.shade(-0.2), 4);
      // The knob sits on the right of a single or first door and on the left of the others, so the
      // knobs of a pair meet in the middle: 270 and 330 in a cabinet 600 wide.
      double hx = (doors == 1 || i == 0) ? x + dw - dw * 0.1 : x + dw * 0.1;
      p.rrect(hx - 7, h * 0.42, 14, h * 0.16, 7, knob);
    }
  }
}

void drawer(Painter& p, double w, double h, const json& m) {
  Color wood = col(m, "c", "#b07a4a"), knob = col(m, "knob", "#d9b46a");
  bool open = m.value("open", false);
  if (open) {
    p.rect(0, 0, w, h, wood.shade(-0.62));
    p.rect(w * 0.05, h * 0.1, w * 0.9, h * 0.62, wood.shade(-0.35));
    p.rect(w * 0.05, h * 0.1, w * 0.9, h * 0.08, wood.shade(-0.5));
    shapes::draw_list(p, m.value("contents", json::array()));
    // The pulled-out front comes last, stands out 4 units on each side and hides the contents
    // below 0.7 of the height.
    p.rrect(-4, h * 0.7, w + 8, h * 0.3, 6, wood.shade(0.05));
    p.rrect(w / 2 - 40, h * 0.8, 80, h * 0.1, 6, knob);
  } else {
    p.rrect(2, 2, w - 4, h - 4, 8, wood.shade(0.06));
    paint::wood_grain(p, 6, 6, w - 12, h - 12, wood.shade(0.06));
    p.rrect_stroke(2, 2, w - 4, h - 4, 8, wood.shade(-0.25), 4);
    p.rrect(w / 2 - 45, h / 2 - 10, 90, 20, 10, knob);
  }
}

void metal_case(Painter& p, double w, double h, const json& m) {
  Color metal = col(m, "c", "#8d99a6");
  bool open = m.value("open", false);
  p.shadow(w / 2, h * 0.97, w * 0.5, h * 0.05);
  if (open) {
    p.poly({w * 0.04, h * 0.45, w * 0.96, h * 0.45, w * 0.9, h * 0.08, w * 0.1, h * 0.08}, metal.shade(-0.2));
    p.poly({w * 0.1, h * 0.43, w * 0.9, h * 0.43, w * 0.85, h * 0.13, w * 0.15, h * 0.13}, hex("#c2474f"));
    p.rect(w * 0.05, h * 0.43, w * 0.9, h * 0.14, hex("#8e2f37"));
    shapes::draw_list(p, m.value("contents", json::array()));
    p.rrect(w * 0.04, h * 0.53, w * 0.92, h * 0.44, 12, metal);
  } else {
    p.rrect(w * 0.04, h * 0.4, w * 0.92, h * 0.57, 12, metal);
    p.rrect(w * 0.02, h * 0.32, w * 0.96, h * 0.14, 14, metal.shade(0.15));
    p.rrect(w * 0.42, h * 0.44, w * 0.16, h * 0.2, 8, hex("#d9b46a"));
    p.circle(w * 0.5, h * 0.52, h * 0.03, hex("#2a2a30"));
    // The slot is 0.014 of the width and starts at 0.493, which centres it under the round hole at
    // 0.5.
    p.rect(w * 0.493, h * 0.52, w * 0.014, h * 0.07, hex("#2a2a30"));
    p.rrect(w * 0.36, h * 0.22, w * 0.28, h * 0.1, 10, metal.shade(-0.25));
  }
  p.line(w * 0.08, h * 0.8, w * 0.92, h * 0.8, metal.shade(-0.15), 4);
}

// Turns the look into a cage shape and leaves the drawing to the shape code. Without its own x, y,
// w and h the cage fills the action's rectangle. cage_blink works from the same defaults, so the
// two must change together.
void cage_kind(Painter& p, double w, double h, const json& m) {
  json c = m;
  c["s"] = "cage";
  c["r"] = {num(m, "x", 0), num(m, "y", 0), num(m, "w", w), num(m, "h", h)};
  if (m.contains("bird_c")) c["c"] = m["bird_c"];
  shapes::draw(p, c);
}

}  // namespace

// Paints the 2560 x 1440 room from back to front: wall, pattern, light, floor, skirting and last
// the props, which lie over everything else.
void draw_room_static(Painter& p, const json& room) {
  Color wall = col(room, "wall", "#efe3cf"), floor = col(room, "floor", "#b98a5e");
  double fy = num(room, "floor_y", 1100);
  p.vgradient(0, 0, 2560, fy, wall.shade(0.12), wall.shade(-0.03));
  if (room.contains("stripes")) {
    Color st = col(room, "stripes", "#00000010");
    for (double x = 40; x < 2560; x += 160) p.rect(x, 0, 60, fy, st);
  }
  if (room.contains("dots")) {
    Color d = col(room, "dots", "#00000012");
    // Odd rows are shifted by 80, half the step of 160, so the stars stand staggered: 40, 200 and
    // so on, then 120, 280. The rows end 80 units above the floor.
    for (double y = 60, row = 0; y < fy - 80; y += 120, ++row)
      for (double x = (static_cast<int>(row) % 2) * 80 + 40; x < 2560; x += 160) paint::star(p, x, y, 12, d, 4);
  }
  // Light from above the middle of the wall, and the corners of the room a little in shade.
  p.glow(1280, 120, 1500, hex("#ffffff2e"));
  {
    cairo_t* cr = p.cr();
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 2560, 0);
    // The shade fades out over 18 percent of the width on each side, about 461 units, and leaves
    // the middle clear.
    cairo_pattern_add_color_stop_rgba(g, 0, 0.1, 0.06, 0.03, 0.16);
    cairo_pattern_add_color_stop_rgba(g, 0.18, 0.1, 0.06, 0.03, 0);
    cairo_pattern_add_color_stop_rgba(g, 0.82, 0.1, 0.06, 0.03, 0);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.1, 0.06, 0.03, 0.16);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, 0, 0, 2560, fy);
    cairo_fill(cr);
    // Gives up only this function's own reference; cairo keeps the pattern alive for as long as it
    // is the source.
    cairo_pattern_destroy(g);
  }
  p.rect(0, 0, 2560, 34, wall.shade(-0.08));
  p.rect(0, 34, 2560, 8, wall.shade(0.2));
  p.vgradient(0, 42, 2560, 40, hex("#00000018"), hex("#00000000"));
  // Floor boards running into the room: their seams meet at a point high above the wall, so the
  // floor reads as lying flat; boards alternate a little in shade and carry a grain.
  p.rect(0, fy, 2560, 1440 - fy, floor);
  const double vx = 1280, vy = fy - 2400, spacing = 150;
  // Follows a seam from the wall's foot to the picture's bottom along the line through the meeting
  // point. With the floor at 1100 that point is at -1300, so distances from the middle grow by
  // 2740 / 2400: a seam at 0 ends near -181.
  auto at_bottom = [&](double x_wall) { return vx + (x_wall - vx) * (1440 - vy) / (fy - vy); };
  int board = 0;
  for (double xw = -1800; xw < 2560 + 1800; xw += spacing, ++board) {
    double a = xw, b = xw + spacing;
    Color shade = floor.shade((board % 3 == 0) ? 0.05 : (board % 3 == 1) ? -0.04 : 0.0);
    p.poly({a, fy, b, fy, at_bottom(b), 1440, at_bottom(a), 1440}, shade);
    p.line(a, fy, at_bottom(a), 1440, floor.shade(-0.2), 3);
    // A joint across the board, further down the nearer it is.
    double t = std::fmod(board * 0.618, 1.0) * 0.8 + 0.1, jy = fy + (1440 - fy) * t * t;
    // How much wider the board has become at the joint's height. Board 1 with the floor at 1100
    // has t = 0.594, a joint at about 1220 and a factor of 1.05. The steps of 0.618 scatter the
    // joints without random numbers, so each build draws the same floor.
    double f = (jy - vy) / (fy - vy);
    p.line(vx + (a - vx) * f, jy, vx + (b - vx) * f, jy, floor.shade(-0.16), 3);
    for (int k = 1; k <= 2; ++k) {
      double gx = a + spacing * k / 3.0;
      p.line(gx, fy, at_bottom(gx), 1440, floor.shade(-0.07).with_alpha(0.5), 1.5);
    }
  }
  p.vgradient(0, fy, 2560, 180, hex("#00000038"), hex("#00000000"));
  {
    p.save_state();
    p.translate(1280, 1300);
    // Flattens the round glow into a pool of light on the floor, 1300 units to the side and 325 up
    // and down. Without the restore, everything drawn afterwards would be squashed as well.
    p.scale(1, 0.25);
    p.glow(0, 0, 1300, hex("#ffffff1c"));
    p.restore_state();
  }
  Color base = col(room, "base", "#f7f2ea");
  // Painted after the boards and ending exactly at the floor line, so it covers the foot of the
  // wall and not the floor.
  p.rect(0, fy - 46, 2560, 46, base);
  p.rect(0, fy - 8, 2560, 8, base.shade(-0.15));
  p.vgradient(0, fy - 60, 2560, 14, hex("#00000000"), hex("#00000014"));
  shapes::draw_list(p, room.value("props", json::array()));
}

// Draws from the origin and uses only the width and height of the action's rectangle, so the
// caller must have moved the painter to its corner.
void draw_action(Painter& p, const stage::Action& a, int chip) {
  json m = merged(a, chip);
  double w = a.r.w, h = a.r.h;
  if (a.kind == "box")
    box(p, w, h, m);
  else if (a.kind == "cabinet")
    cabinet(p, w, h, m);
  else if (a.kind == "drawer")
    drawer(p, w, h, m);
  else if (a.kind == "case")
    metal_case(p, w, h, m);
  else if (a.kind == "cage")
    cage_kind(p, w, h, m);
  else if (a.kind != "shapes")
    throw std::runtime_error("action " + std::to_string(a.id) + ": unknown kind " + a.kind);
  // The free shapes lie over the body of the kind. For the kind named shapes they are the whole
  // picture, and any unknown kind has thrown before this point.
  shapes::draw_list(p, m.value("shapes", json::array()));
}

// Tells where the bird's eye lies in the action's own units, and returns false with out untouched
// for other kinds or an empty cage. A cage without the bird field counts as having one.
bool cage_blink(const stage::Action& a, int chip, Blink& out) {
  if (a.kind != "cage") return false;
  json m = merged(a, chip);
  if (!m.value("bird", true)) return false;
  paint::BirdEye e = paint::cage_bird_eye(num(m, "x", 0), num(m, "y", 0), num(m, "w", a.r.w), num(m, "h", a.r.h),
                                          m.value("hanging", true));
  // The bird's own colour wins over the general one, in the same order as cage_kind applies them,
  // so that the eyelid matches the drawn bird.
  out = {e.x, e.y, e.bird_size, m.contains("bird_c") ? col(m, "bird_c", "#3f8fd8") : col(m, "c", "#3f8fd8")};
  return true;
}

// Layers the item, then the lock, then the click's own overlay, from the corner of the click area.
// A negative item or lock number means there is none.
void draw_click_overlay(Painter& p, const stage::Stage& s, const stage::Click& c) {
  if (c.item >= 0) {
    for (auto& it : s.items)
      if (it.id == c.item) {
        // The largest square that fits, placed in the middle: a click area of 200 x 120 gives a
        // size of 120 and an offset of 40 to the right.
        double size = std::min(c.r.w, c.r.h);
        p.save_state();
        p.translate((c.r.w - size) / 2, (c.r.h - size) / 2);
        p.shadow(size / 2, size * 0.86, size * 0.34, size * 0.06, 0.25);
        draw_item(p, it.states[0], size, false);
        p.restore_state();
      }
  }
  if (c.lock >= 0) {
    for (auto& in : s.inputs)
      if (in.id == c.lock) {
        double size = std::min(c.r.w, c.r.h);
        p.save_state();
        p.translate((c.r.w - size) / 2, (c.r.h - size) / 2);
        // From here one unit is a hundredth of the square, so a lock's art is written for a 100 x
        // 100 box.
        p.scale(size / 100, size / 100);
        if (in.lock.is_array() && !in.lock.empty()) {
          shapes::draw_list(p, in.lock);
        } else {
          Color body = hex(in.color);
          p.circle(50, 40, 24, hex("#00000000"));
          paint::padlock(p, 50, 42, 80, body, false);
          // At most four button marks fit on the padlock. They are 18 apart and centred on 50:
          // four of them start at 16, 34, 52 and 70, and the last ends at 84.
          int n = std::min(in.buttons, 4);
          for (int i = 0; i < n; ++i) p.rrect(50 - n * 9 + i * 18 + 2, 52, 14, 18, 3, hex("#fffaf0"));
        }
        p.restore_state();
      }
  }
  if (!c.overlay.is_null()) shapes::draw_list(p, c.overlay);
}

namespace {
// The item view's round frame and the margin around an item's 100 x 100 box, as parts of the chip.
constexpr double kItemFrame = 0.47, kItemMargin = 0.06;
}  // namespace

// Fits the item's 100 x 100 box into a square of the given size less its margins: at size 200 the
// margin is 12 and the scale 1.76. The round frame is drawn in the chip's own units, before that
// scale applies.
void draw_item(Painter& p, const json& list, double size, bool large) {
  p.save_state();
  if (large) {
    p.circle(size / 2, size / 2, size * kItemFrame, hex("#fff7e6"));
    p.circle_stroke(size / 2, size / 2, size * kItemFrame, hex("#e8d8b8"), size * 0.012);
  }
  double m = size * kItemMargin;
  p.translate(m, m);
  p.scale((size - 2 * m) / 100, (size - 2 * m) / 100);
  shapes::draw_list(p, list);
  p.restore_state();
}

// Draws the item without its frame and looks for a visible pixel outside the circle, whose radius
// is about 53.9 item units. The corners of the 100 x 100 box lie 70.7 from its middle, so a shape
// that fills them is refused even though it stays in the box.
bool item_inside_frame(const json& list) {
  // The frame's radius in the item's own units, around the middle of its box; a little slack for
  // the soft edge of shapes that touch it.
  const double r = kItemFrame / (1 - 2 * kItemMargin) * 100 + 0.5;
  const double pad = 30, px = 3;  // room around the box, so shapes beyond it show too
  Painter p(100 + 2 * pad, 100 + 2 * pad, px);
  p.translate(pad, pad);
  shapes::draw_list(p, list);
  for (int y = 0; y < p.pixel_height(); ++y)
    for (int x = 0; x < p.pixel_width(); ++x) {
      // Turns the middle of the pixel back into item units, measured from the middle of the box.
      double u = (x + 0.5) / px - pad - 50, v = (y + 0.5) / px - pad - 50;
      // Squares are compared to save the root. Pixels with an alpha below 32 of 255 count as soft
      // edge and are let through.
      if (u * u + v * v > r * r && p.alpha_at(x, y) >= 32) return false;
    }
  return true;
}

// The face sizes by kind. The sockets of draw_input_panel are built from them, so a change here
// moves the layout of the whole row.
std::pair<double, double> button_size(const stage::Input& in) {
  switch (in.kind) {
    case stage::FaceKind::kSwitch: return {72, 150};
    case stage::FaceKind::kClock: return {150, 150};
    case stage::FaceKind::kDice: return {140, 140};
    case stage::FaceKind::kDigits: break;
  }
  return {130, 170};
}

std::pair<double, double> button_center(const stage::Input& in, int b, double w, double h) {
  auto [bw, bh] = button_size(in);
  double gap = in.kind == stage::FaceKind::kSwitch ? 18 : 44;
  // The row is all buttons plus the gaps between them, centred on the panel. Three digit buttons
  // take 3 * 130 + 2 * 44 = 478, so on a panel 1000 wide their middles lie at 326, 500 and 674.
  double total = in.buttons * bw + (in.buttons - 1) * gap;
  (void)h;
  return {w / 2 - total / 2 + bw / 2 + b * (bw + gap), 300};
}

// Fixed below the row: the tallest button ends at 300 + 85 = 385 and its socket at 395, while the
// socket of this one starts at 454.
std::array<double, 4> ok_rect(const stage::Input&, double w, double) { return {w / 2 - 90, 462, 180, 96}; }

// Draws the parts that stay the same whatever is dialled: plate, screws, title, sockets and art.
// The values come from draw_face.
void draw_input_panel(Painter& p, const stage::Input& in, double w, double h) {
  Color c = hex(in.color);
  p.rrect(14, 20, w - 28, h - 28, 40, c.shade(-0.35));
  p.rrect(10, 10, w - 20, h - 28, 40, c);
  p.rrect(34, 34, w - 68, h - 76, 28, c.shade(0.1));
  for (auto [sx, sy] : {std::pair{60.0, 60.0}, {w - 60, 60.0}, {60.0, h - 70}, {w - 60, h - 70}}) {
    p.circle(sx, sy, 13, c.shade(-0.25));
    p.line(sx - 7, sy - 7, sx + 7, sy + 7, c.shade(0.3), 4);
  }
  p.text(in.title, w / 2, 92, 46, hex("#ffffff"), Painter::Align::kCenter, true);
  auto [bw, bh] = button_size(in);
  for (int b = 0; b < in.buttons; ++b) {
    auto [bx, by] = button_center(in, b, w, h);
    p.rrect(bx - bw / 2 - 10, by - bh / 2 - 10, bw + 20, bh + 20, 18, c.shade(-0.45));
    // There may be fewer icons than buttons; the rest of the row goes without. An icon's origin
    // lies 56 units above its button's top edge.
    if (in.icons.is_array() && b < static_cast<int>(in.icons.size())) {
      p.save_state();
      p.translate(bx, by - bh / 2 - 56);
      shapes::draw_list(p, in.icons[b]);
      p.restore_state();
    }
  }
  auto ok = ok_rect(in, w, h);
  p.rrect(ok[0] - 8, ok[1] - 8, ok[2] + 16, ok[3] + 16, 24, c.shade(-0.45));
  shapes::draw_list(p, in.art);
}

void draw_face(Painter& p, const stage::Input& in, int button, int v, double w, double h) {
  // Tints are looked up by button number, so the list must be empty or reach as far as the last
  // button.
  Color tint = in.tints.empty() ? hex("#fffaf0") : hex(in.tints[button]);
  if (in.kind == stage::FaceKind::kSwitch) {
    p.rrect(4, 4, w - 8, h - 8, 14, hex("#2f3440"));
    // Any value but 0 counts as on and puts the knob up: on a switch 150 high its middle is at 42
    // when on and at 108 when off.
    double knob_y = v ? h * 0.28 : h * 0.72;
    p.rrect(w * 0.3, h * 0.12, w * 0.4, h * 0.76, 10, hex("#1d2028"));
    p.rrect(w * 0.14, knob_y - h * 0.13, w * 0.72, h * 0.26, 10, v ? hex("#f4c542") : hex("#8b93a3"));
    p.circle(w / 2, v ? h * 0.08 + 4 : h * 0.92 - 4, 6, v ? hex("#7ee081") : hex("#555b66"));
    return;
  }
  p.rrect(4, 4, w - 8, h - 8, 16, tint);
  p.rrect(4, h * 0.5, w - 8, h * 0.5 - 4, 16, tint.shade(-0.06));
  p.line(12, h / 2, w - 12, h / 2, tint.shade(-0.18), 3);
  Color ink = hex("#2b2d38");
  if (in.kind == stage::FaceKind::kDice) {
    // A die at 0 shows a blank grey square, so it can't be taken for a throw.
    if (v > 0)
      paint::die(p, w / 2, h / 2, w * 0.7, v, hex("#ffffff"), ink);
    else
      p.rrect(w * 0.15, h * 0.15, w * 0.7, w * 0.7, w * 0.12, hex("#e6e1d6"));
  } else if (in.kind == stage::FaceKind::kClock) {
    // Hour 0 is passed on as 12.
    paint::clock_face(p, w / 2, h / 2, w * 0.36, v == 0 ? 12 : v, 0, hex("#9aa3b3"), false);
  } else {
    p.text(std::to_string(v), w / 2, h / 2, h * 0.55, ink, Painter::Align::kCenter, true);
  }
  p.rrect_stroke(4, 4, w - 8, h - 8, 16, tint.shade(-0.3), 4);
}

void draw_release(Painter& p, const json& art) {
  p.vgradient(0, 0, 1920, 1080, hex("#5fb3ea"), hex("#cdeefa"));
  p.circle(1600, 220, 110, hex("#fff3b0"));
  p.circle(1600, 220, 80, hex("#ffe066"));
  for (auto [x, y, s] : {std::tuple{300.0, 200.0, 1.0}, {900.0, 140.0, 0.7}, {1250.0, 330.0, 0.8}}) {
    p.ellipse(x, y, 150 * s, 50 * s, hex("#ffffffd8"));
    p.ellipse(x + 70 * s, y - 30 * s, 100 * s, 55 * s, hex("#ffffffd8"));
  }
  // The centres of both hills lie below the picture's bottom edge at 1080, so only their rounded
  // tops show. The stage's own art goes over them.
  p.ellipse(960, 1300, 1400, 420, hex("#86c27a"));
  p.ellipse(300, 1200, 700, 300, hex("#74b46a"));
  shapes::draw_list(p, art);
}

}  // namespace content::looks
