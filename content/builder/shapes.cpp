// The shape vocabulary of the stage descriptions; see shapes.hpp.
#include "content/builder/shapes.hpp"

#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace content::shapes {

using paint::Color;
using paint::hex;
using paint::Painter;

// A missing key or a value that is not a string gives the fallback. A string that cannot be read
// as a colour does not: it goes through hex() and shows as magenta.
paint::Color color(const json& j, const char* key, const std::string& fallback) {
  if (j.contains(key) && j[key].is_string()) return hex(j[key].get<std::string>());
  return hex(fallback);
}

namespace {

// The fallback covers only a missing key. A key that is present with text or null throws instead
// of being replaced.
double num(const json& j, const char* key, double fallback) {
  return j.contains(key) ? j[key].get<double>() : fallback;
}

// A rectangle by its top-left corner and size. Y grows downward, so r.y + r.h is the floor line
// that standing furniture is drawn up from.
struct R {
  double x, y, w, h;
};
// "r" is [x, y, w, h]. A missing key throws, but the indexing itself is not bounds-checked, so the
// array must hold at least four numbers.
R rect_of(const json& j) {
  const json& r = j.at("r");
  return {r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>()};
}
// "at" is [x, y] under the same rule as rect_of: the key is required and must hold two numbers.
// What the point means, a centre or a foot, depends on the shape.
std::pair<double, double> at_of(const json& j) {
  const json& a = j.at("at");
  return {a[0].get<double>(), a[1].get<double>()};
}
// Any word other than "left" or "right" centres the text, so a misspelt value is not reported.
Painter::Align align_of(const json& j) {
  std::string a = j.value("align", "center");
  return a == "left" ? Painter::Align::kLeft : a == "right" ? Painter::Align::kRight : Painter::Align::kCenter;
}

// Furniture pieces share a look: a top slab, a body with a darker side, short legs, a shadow.
void table(Painter& p, R r, Color wood, bool legs_only) {
  // The slab takes 12% of the height but never more than 34 units: a table 200 high gets 24, one
  // 300 high gets 34 instead of 36.
  double top_h = std::min(34.0, r.h * 0.12);
  p.shadow(r.x + r.w / 2, r.y + r.h, r.w * 0.55, 22);
  Color leg = wood.shade(-0.25);
  double lw = std::max(18.0, r.w * 0.04);
  p.rect(r.x + r.w * 0.06, r.y + top_h, lw, r.h - top_h, leg);
  // The right leg is placed by its outer edge to mirror the left one. With r.w = 600 the legs are
  // 24 wide and span 36..60 and 540..564.
  p.rect(r.x + r.w * 0.94 - lw, r.y + top_h, lw, r.h - top_h, leg);
  // The apron under the slab runs between the outer edges of the legs and is painted over their
  // tops. The "table" shape leaves it out when "open" is true.
  if (!legs_only) {
    p.rect(r.x + r.w * 0.06, r.y + top_h, r.w * 0.88, r.h * 0.12, wood.shade(-0.12));
    paint::wood_grain(p, r.x + r.w * 0.06, r.y + top_h, r.w * 0.88, r.h * 0.12, wood.shade(-0.12));
  }
  p.rrect(r.x, r.y, r.w, top_h, 6, wood);
  paint::wood_grain(p, r.x + 4, r.y + 2, r.w - 8, top_h * 0.68, wood);
  // Painted last because the grain reaches slightly into this strip. With a slab of 34 the grain
  // ends at 25.1 and the darker front edge starts at 23.8, covering the overlap.
  p.rect(r.x, r.y + top_h * 0.7, r.w, top_h * 0.3, wood.shade(-0.15));
}

// Drawers take precedence: when both counts are positive only drawers are drawn, and when neither
// is, the front stays plain. The feet fit inside the rectangle, while the top overhangs it by 10
// on each side.
void cabinet(Painter& p, R r, Color wood, int doors, int drawers) {
  p.shadow(r.x + r.w / 2, r.y + r.h, r.w * 0.56, 24);
  double foot = 22;
  Color dark = wood.shade(-0.22);
  p.rect(r.x + 18, r.y + r.h - foot, 30, foot, dark);
  p.rect(r.x + r.w - 48, r.y + r.h - foot, 30, foot, dark);
  p.rrect(r.x, r.y, r.w, r.h - foot, 8, wood);
  paint::wood_grain(p, r.x + 4, r.y + 22, r.w - 8, r.h - foot - 26, wood);
  p.rect(r.x - 10, r.y - 4, r.w + 20, 26, wood.shade(0.1));
  p.rect(r.x - 10, r.y + 16, r.w + 20, 6, dark);
  // The fronts start below the top board, which ends at 22, and stop 14 above the bottom of the
  // body. For r.h = 400 that gives body_h = 330, so two drawers get 165 each.
  double body_y = r.y + 34, body_h = r.h - foot - 48;
  if (drawers > 0) {
    double dh = body_h / drawers;
    for (int i = 0; i < drawers; ++i) {
      double dy = body_y + i * dh;
      p.rrect(r.x + 18, dy + 6, r.w - 36, dh - 12, 6, wood.shade(0.08));
      p.rrect_stroke(r.x + 18, dy + 6, r.w - 36, dh - 12, 6, dark, 3);
      p.rrect(r.x + r.w / 2 - 40, dy + dh / 2 - 8, 80, 16, 8, hex("#d9b46a"));
    }
  } else if (doors > 0) {
    double dw = (r.w - 36) / doors;
    for (int i = 0; i < doors; ++i) {
      double dx = r.x + 18 + i * dw;
      p.rrect(dx + 4, body_y, dw - 8, body_h, 6, wood.shade(0.08));
      p.rrect_stroke(dx + 4, body_y, dw - 8, body_h, 6, dark, 3);
      p.rrect(dx + 26, body_y + 24, dw - 60, body_h - 48, 4, wood.shade(0.03));
      // Even doors have the handle on their right and odd ones on their left, so the doors of a
      // pair open from the middle. With r.w = 436 and two doors, dw is 200 and the handles start
      // at 188 and 240.
      double hx = (i % 2 == 0) ? dx + dw - 30 : dx + 22;
      p.rrect(hx, body_y + body_h / 2 - 36, 12, 72, 6, hex("#d9b46a"));
    }
  }
}

void shelf(Painter& p, R r, Color wood) {
  p.rect(r.x, r.y, r.w, r.h, wood);
  paint::wood_grain(p, r.x, r.y, r.w, r.h * 0.65, wood);
  p.rect(r.x, r.y + r.h * 0.65, r.w, r.h * 0.35, wood.shade(-0.18));
  Color br = wood.shade(-0.3);
  // The two brackets hang 50 units below the rectangle, so leave that room under a shelf when
  // placing other things.
  p.poly({r.x + 30, r.y + r.h, r.x + 60, r.y + r.h, r.x + 30, r.y + r.h + 50}, br);
  p.poly({r.x + r.w - 30, r.y + r.h, r.x + r.w - 60, r.y + r.h, r.x + r.w - 30, r.y + r.h + 50}, br);
}

void rug(Painter& p, R r, Color c) {
  p.ellipse(r.x + r.w / 2, r.y + r.h / 2, r.w / 2, r.h / 2, c);
  // The smaller ellipses cut the first into a rim, a lighter band and a centre in the rim's
  // colour. The innermost takes 60 and 28 off the radii, so a rug must be wider than 120 and
  // higher than 56.
  p.ellipse(r.x + r.w / 2, r.y + r.h / 2, r.w / 2 - 24, r.h / 2 - 12, c.shade(0.18));
  p.ellipse(r.x + r.w / 2, r.y + r.h / 2, r.w / 2 - 60, r.h / 2 - 28, c);
}

void lamp(Painter& p, double cx, double bottom, double h, Color shade_c) {
  p.shadow(cx, bottom, h * 0.22, 12);
  p.ellipse(cx, bottom - 8, h * 0.16, 12, hex("#6d6d78"));
  p.rect(cx - 5, bottom - h * 0.75, 10, h * 0.75, hex("#8a8a96"));
  // The shade is painted after the pole to hide its end. With h = 300 the pole reaches 225 above
  // the floor and the shade spans 210 to 300.
  p.poly({cx - h * 0.2, bottom - h * 0.7, cx + h * 0.2, bottom - h * 0.7, cx + h * 0.13, bottom - h, cx - h * 0.13,
          bottom - h},
         shade_c);
  p.ellipse(cx, bottom - h * 0.7, h * 0.2, 10, shade_c.shade(-0.15));
}

void door(Painter& p, R r, Color c, bool handle) {
  // The surround sticks out 26 units left, right and above but ends level with the door at the
  // bottom, so the door stands on the floor without a sill.
  p.rect(r.x - 26, r.y - 26, r.w + 52, r.h + 26, c.shade(-0.18));
  p.rect(r.x, r.y, r.w, r.h, c);
  // The panels stay apart only while m is below a tenth of the height. At 300 x 700, m is 36: the
  // upper panel spans 36..316 and the lower one 350..630.
  double m = r.w * 0.12;
  p.rrect_stroke(r.x + m, r.y + m, r.w - 2 * m, r.h * 0.4, 6, c.shade(-0.2), 5);
  p.rrect_stroke(r.x + m, r.y + r.h * 0.5, r.w - 2 * m, r.h * 0.4, 6, c.shade(-0.2), 5);
  if (handle) {
    p.rrect(r.x + r.w - m - 40, r.y + r.h * 0.48, 60, 22, 10, hex("#d9b46a"));
    p.circle(r.x + r.w - m - 14, r.y + r.h * 0.48 + 11, 18, hex("#c9a24a"));
  }
}

// A wall of small tiles with digits laid in darker tiles (3 x 5 tiles per digit). Columns from
// "from" to "to" (inclusive) are drawn; "holes" are column ranges left as dark gaps.
void mosaic(Painter& p, const json& j) {
  // Indexed as [digit][row][column] with rows from the top; '#' marks a tile laid in the ink
  // colour.
  static const char* kFont[10][5] = {{"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"},
                                     {"###", "..#", "###", "#..", "###"}, {"###", "..#", "###", "..#", "###"},
                                     {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
                                     {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."},
                                     {"###", "#.#", "###", "#.#", "###"}, {"###", "#.#", "###", "..#", "###"}};
  R r = rect_of(j);
  int cols = j.value("cols", 13), rows = j.value("rows", 7);
  int from = j.value("from", 0), to = j.value("to", cols - 1);
  std::string digits = j.value("digits", "");
  double tw = r.w / cols, th = r.h / rows;
  Color a = color(j, "c", "#9cc9e6"), b = a.shade(0.25), ink = color(j, "ink", "#24476b");
  // Hole ranges are inclusive and use the wall's own column numbers, not positions counted from
  // "from".
  auto in_hole = [&](int c) {
    for (auto& h : j.value("holes", json::array()))
      if (c >= h[0].get<int>() && c <= h[1].get<int>()) return true;
    return false;
  };
  for (int cy = 0; cy < rows; ++cy)
    for (int cx = from; cx <= to; ++cx) {
      // Tiles keep the size they have in the full wall, and column "from" lands on the left edge
      // of the rectangle. Colours and digits still go by the wall column, so a part drawn alone
      // has the same tiles as in the whole. With r.w = 1300 and 13 columns, columns 4 to 6 fill
      // only the first 300 units.
      double x = r.x + (cx - from) * tw, y = r.y + cy * th;
      if (in_hole(cx)) {
        p.rect(x, y, tw, th, hex("#3b2f2a"));
        continue;
      }
      bool dark = false;
      // Each digit takes four columns, three for the glyph and one spacer, behind a border of one
      // column and one row. Tile (6, 1) gives slot 1, dc 1, dr 0: the top middle of the second
      // digit. The test for cx >= 1 below matters because column 0 would give slot 0 with dc = -1.
      int slot = (cx - 1) / 4, dc = (cx - 1) % 4, dr = cy - 1;
      if (cx >= 1 && slot < static_cast<int>(digits.size()) && dc < 3 && dr >= 0 && dr < 5) {
        int d = digits[slot] - '0';
        // A character that is not a digit leaves its slot in plain tiles, so a space can hold a
        // place open.
        if (d >= 0 && d <= 9) dark = kFont[d][dr][dc] == '#';
      }
      // The lighter tiles follow from the position alone, so every drawing repeats the pattern:
      // (3, 0) gives 21 % 5 = 1 and is light, (1, 0) gives 2 and is not.
      Color t = dark ? ink : (((cx * 7 + cy * 3) % 5) < 2 ? b : a);
      // The 6% margin on each side is left unpainted, so the joints show whatever was drawn
      // beneath the mosaic.
      p.rect(x + tw * 0.06, y + th * 0.06, tw * 0.88, th * 0.88, t);
    }
}

// What a shape of the descriptions ("s") draws: its painter gets the shape and its colour "c".
using ShapePainter = void (*)(Painter& p, const json& j, const Color& c);

// The table is built on the first call and then shared. Its entries are plain function pointers,
// so the lambdas cannot capture anything. Those that leave the colour parameter unnamed ignore the
// grey default from draw(), and many of them read "c" again with a default that suits the shape.
const std::map<std::string, ShapePainter>& shape_painters() {
  static const std::map<std::string, ShapePainter> painters = {
      {"rect",
       [](Painter& p, const json& j, const Color& c) {
         R r = rect_of(j);
         if (j.contains("rad"))
           p.rrect(r.x, r.y, r.w, r.h, num(j, "rad", 0), c);
         else
           p.rect(r.x, r.y, r.w, r.h, c);
         if (j.contains("stroke"))
           p.rrect_stroke(r.x, r.y, r.w, r.h, num(j, "rad", 0), color(j, "stroke", "#000000"), num(j, "lw", 4));
       }},
      {"vgrad",
       [](Painter& p, const json& j, const Color&) {
         R r = rect_of(j);
         p.vgradient(r.x, r.y, r.w, r.h, color(j, "top", "#ffffff"), color(j, "bottom", "#000000"));
       }},
      {"circle",
       [](Painter& p, const json& j, const Color& c) {
         auto [x, y] = at_of(j);
         p.circle(x, y, num(j, "rad", 10), c);
         if (j.contains("stroke"))
           p.circle_stroke(x, y, num(j, "rad", 10), color(j, "stroke", "#000000"), num(j, "lw", 4));
       }},
      {"ring",
       [](Painter& p, const json& j, const Color& c) {
         auto [x, y] = at_of(j);
         p.circle_stroke(x, y, num(j, "rad", 10), c, num(j, "lw", 4));
       }},
      {"ellipse",
       [](Painter& p, const json& j, const Color& c) {
         auto [x, y] = at_of(j);
         p.ellipse(x, y, num(j, "rx", 10), num(j, "ry", 10), c);
       }},
      {"line",
       [](Painter& p, const json& j, const Color& c) {
         const json& a = j.at("p");
         p.line(a[0].get<double>(), a[1].get<double>(), a[2].get<double>(), a[3].get<double>(), c, num(j, "lw", 4));
       }},
      {"poly", [](Painter& p, const json& j, const Color& c) { p.poly(j.at("p").get<std::vector<double>>(), c); }},
      {"polyline",
       [](Painter& p, const json& j, const Color& c) {
         // Open unless "closed" is given, the reverse of the default of Painter::poly_stroke. "p"
         // is a flat list x1, y1, x2, y2 and so on.
         p.poly_stroke(j.at("p").get<std::vector<double>>(), c, num(j, "lw", 4), j.value("closed", false));
       }},
      {"text",
       [](Painter& p, const json& j, const Color& c) {
         auto [x, y] = at_of(j);
         // "lines" wins over "t" when both are given, and y then means the top of the block
         // instead of the middle of the capitals. Line spacing defaults to 1.4 times the size, so
         // 40 gives 56. Both forms are centred by default, unlike a direct call to text_lines.
         if (j.contains("lines")) {
           double size = num(j, "size", 40);
           p.text_lines(j["lines"].get<std::vector<std::string>>(), x, y, size, num(j, "lh", size * 1.4), c,
                        align_of(j), j.value("bold", false));
         } else {
           p.text(j.value("t", ""), x, y, num(j, "size", 40), c, align_of(j), j.value("bold", false));
         }
       }},
      {"shadow",
       [](Painter& p, const json& j, const Color&) {
         auto [x, y] = at_of(j);
         p.shadow(x, y, num(j, "rx", 100), num(j, "ry", 20), num(j, "alpha", 0.18));
       }},
      {"bird",
       [](Painter& p, const json& j, const Color&) {
         auto [x, y] = at_of(j);
         paint::bird(p, x, y, num(j, "size", 100), color(j, "c", "#3f8fd8"), num(j, "facing", 1), j.value("up", false));
       }},
      {"cage",
       [](Painter& p, const json& j, const Color&) {
         R r = rect_of(j);
         paint::CageLook L;
         L.metal = color(j, "metal", "#c9a24a");
         L.base = color(j, "base", "#8a5a3a");
         L.hanging = j.value("hanging", true);
         L.door_open = j.value("open", false);
         L.bird_inside = j.value("bird", true);
         // In a cage "c" colours the bird; the bars take "metal" and the base takes "base".
         L.bird = color(j, "c", "#3f8fd8");
         L.padlock = j.value("padlock", false);
         L.lock = color(j, "lock", "#3f8fd8");
         L.rope = j.value("rope", false);
         L.mark = j.value("mark", "");
         paint::cage(p, r.x, r.y, r.w, r.h, L);
       }},
      {"padlock",
       [](Painter& p, const json& j, const Color& c) {
         auto [x, y] = at_of(j);
         paint::padlock(p, x, y, num(j, "size", 60), c, j.value("keyhole", true));
       }},
      {"key",
       [](Painter& p, const json& j, const Color&) {
         auto [x, y] = at_of(j);
         paint::key(p, x, y, num(j, "size", 100), color(j, "c", "#d8b447"),
                    j.contains("tag") ? color(j, "tag", "#000000") : Color{0, 0, 0, 0}, num(j, "angle", 0),
                    j.value("label", ""), j.value("mark", ""));
       }},
      {"die",
       [](Painter& p, const json& j, const Color&) {
         auto [x, y] = at_of(j);
         paint::die(p, x, y, num(j, "size", 60), j.value("v", 1), color(j, "c", "#fdfdf8"), color(j, "pip", "#222222"));
       }},
      {"clock",
       [](Painter& p, const json& j, const Color&) {
         auto [x, y] = at_of(j);
         paint::clock_face(p, x, y, num(j, "rad", 80), num(j, "h", 12), num(j, "m", 0), color(j, "c", "#9c6b3e"),
                           j.value("numbers", true));
       }},
      {"plant",
       [](Painter& p, const json& j, const Color&) {
         auto [x, y] = at_of(j);
         paint::plant(p, x, y, num(j, "size", 200), color(j, "c", "#c0654a"));
       }},
      {"books",
       [](Painter& p, const json& j, const Color&) {
         auto [x, y] = at_of(j);
         paint::books(p, x, y, num(j, "h", 120), j.at("colors").get<std::vector<std::string>>(), num(j, "w", 28));
       }},
      {"note",
       [](Painter& p, const json& j, const Color&) {
         R r = rect_of(j);
         paint::note(p, r.x, r.y, r.w, r.h, j.value("lines", std::vector<std::string>{}), num(j, "size", 30),
                     num(j, "angle", 0), color(j, "c", "#fbf6e6"));
       }},
      {"frame",
       [](Painter& p, const json& j, const Color&) {
         R r = rect_of(j);
         paint::frame(p, r.x, r.y, r.w, r.h, color(j, "c", "#8b5a2b"), color(j, "mat", "#f4ecd8"));
       }},
      {"window",
       [](Painter& p, const json& j, const Color&) {
         R r = rect_of(j);
         paint::window(p, r.x, r.y, r.w, r.h, color(j, "c", "#f3efe6"), j.value("branch", true));
       }},
      {"star",
       [](Painter& p, const json& j, const Color& c) {
         auto [x, y] = at_of(j);
         paint::star(p, x, y, num(j, "rad", 30), c, j.value("points", 5));
       }},
      {"fruit",
       [](Painter& p, const json& j, const Color&) {
         auto [x, y] = at_of(j);
         paint::fruit(p, j.value("kind", "apple"), x, y, num(j, "size", 60));
       }},
      {"table", [](Painter& p, const json& j,
                   const Color&) { table(p, rect_of(j), color(j, "c", "#a87246"), j.value("open", false)); }},
      {"cabinet",
       [](Painter& p, const json& j, const Color&) {
         cabinet(p, rect_of(j), color(j, "c", "#a87246"), j.value("doors", 2), j.value("drawers", 0));
       }},
      {"shelf", [](Painter& p, const json& j, const Color&) { shelf(p, rect_of(j), color(j, "c", "#a87246")); }},
      {"rug", [](Painter& p, const json& j, const Color&) { rug(p, rect_of(j), color(j, "c", "#c96f5a")); }},
      {"lamp",
       [](Painter& p, const json& j, const Color&) {
         auto [x, y] = at_of(j);
         lamp(p, x, y, num(j, "h", 300), color(j, "c", "#f1c75b"));
       }},
      {"door", [](Painter& p, const json& j,
                  const Color&) { door(p, rect_of(j), color(j, "c", "#9a6a44"), j.value("handle", true)); }},
      {"perches",
       [](Painter& p, const json& j, const Color&) {
         // A wooden plaque with n pegs, the first k of them taken by birds: a release counter. Which
         // birds were freed depends on the order of play, so the birds are all of one plain colour and
         // "count" writes "k / n" on the plaque.
         R r = rect_of(j);
         int n = j.value("n", 5), k = j.value("k", 0);
         Color wood = color(j, "c", "#7a5234");
         p.rrect(r.x + 6, r.y + 10, r.w, r.h, 24, hex("#00000030"));
         p.rrect(r.x, r.y, r.w, r.h, 24, wood);
         p.rrect(r.x + 14, r.y + 14, r.w - 28, r.h - 28, 16, wood.shade(0.12));
         // n must be positive, because it divides the width left between margins of 20. With r.w =
         // 540 and n = 5 the step is 100 and the pegs' centres lie at 70, 170 and so on to 470.
         double step = (r.w - 40) / n, py = r.y + r.h * 0.82;
         p.line(r.x + 24, py, r.x + r.w - 24, py, hex("#5b3a22"), 10);
         for (int i = 0; i < n; ++i) {
           // Birds and empty pegs are limited by both step and height, so they neither touch their
           // neighbours nor outgrow a low plaque: step 100 and r.h = 200 give a bird of min(72,
           // 68) = 68.
           double cx = r.x + 20 + step * (i + 0.5);
           if (i < k)
             paint::bird(p, cx, py - step * 0.3, std::min(step * 0.72, r.h * 0.34), color(j, "bird", "#f2e6c9"), 1,
                         false);
           else
             p.circle(cx, py - step * 0.26, std::min(step * 0.16, r.h * 0.08), hex("#00000030"));
         }
         std::string title = j.value("t", "");
         // The space goes in only after a title: "Freed" with k = 2 and n = 5 reads "Freed 2 / 5",
         // and without a title just "2 / 5". With neither title nor count, no text is drawn.
         if (j.value("count", false))
           title += (title.empty() ? "" : " ") + std::to_string(k) + " / " + std::to_string(n);
         if (!title.empty()) p.text(title, r.x + r.w / 2, r.y + 58, 40, hex("#fdf8ee"), Painter::Align::kCenter, true);
       }},
      {"mark",
       [](Painter& p, const json& j, const Color&) {
         auto [x, y] = at_of(j);
         paint::mark(p, j.value("kind", "circle"), x, y, num(j, "size", 30), color(j, "c", "#1d1d24"));
       }},
      {"landscape",
       [](Painter& p, const json& j, const Color&) {
         // A framed picture of hills under a sky: something to look at that asks nothing.
         R r = rect_of(j);
         paint::frame(p, r.x, r.y, r.w, r.h, color(j, "c", "#7a5234"), hex("#f4ecd8"));
         // The margin comes from the shorter side so that it is equal all round: a picture of 800
         // x 500 gets 80 and leaves 640 x 340 for the view.
         double m = std::min(r.w, r.h) * 0.16;
         double x = r.x + m, y = r.y + m, w = r.w - 2 * m, h = r.h - 2 * m;
         // The hills are ellipses centred below the lower edge and need the clip to stay inside
         // the frame. Restoring the state is what lifts the clip again; without it, later shapes
         // would be cut to this picture.
         p.save_state();
         p.clip_rect(x, y, w, h);
         p.vgradient(x, y, w, h, color(j, "sky", "#9fd0ef"), hex("#e6f4fb"));
         p.circle(x + w * 0.78, y + h * 0.3, h * 0.12, hex("#fff3b0"));
         p.ellipse(x + w * 0.3, y + h * 1.05, w * 0.55, h * 0.45, color(j, "hill", "#8cbf7a"));
         p.ellipse(x + w * 0.85, y + h * 1.1, w * 0.5, h * 0.5, color(j, "hill", "#8cbf7a").shade(-0.15));
         p.restore_state();
       }},
      {"vase",
       [](Painter& p, const json& j, const Color&) {
         // A vase with a few stems of dried grass.
         auto [x, y] = at_of(j);
         double h = num(j, "h", 160);
         Color v = color(j, "c", "#5f8f8a");
         // The stems come first so that the vase hides their lower ends, which start at 0.55h,
         // below the neck at 0.6h. They fan out by 0.16h each, and the middle one is tallest:
         // 1.21h against 1.05h for the outer two.
         for (int i = -2; i <= 2; ++i)
           p.line(x, y - h * 0.55, x + i * h * 0.16, y - h * (1.05 + 0.08 * (2 - std::abs(i))), hex("#b9a06a"),
                  h * 0.025);
         p.shadow(x, y, h * 0.3, h * 0.05);
         p.poly({x - h * 0.18, y, x + h * 0.18, y, x + h * 0.26, y - h * 0.32, x + h * 0.1, y - h * 0.6, x - h * 0.1,
                 y - h * 0.6, x - h * 0.26, y - h * 0.32},
                v);
         p.rect(x - h * 0.12, y - h * 0.64, h * 0.24, h * 0.06, v.shade(-0.2));
         p.poly({x - h * 0.2, y - h * 0.3, x - h * 0.08, y - h * 0.56, x - h * 0.04, y - h * 0.56, x - h * 0.12,
                 y - h * 0.3},
                v.shade(0.25));
       }},
      {"pendant",
       [](Painter& p, const json& j, const Color&) {
         // A lamp hanging from the ceiling on its cord, with a pool of warm light under it.
         auto [x, y] = at_of(j);
         double size = num(j, "size", 160);
         // The cord starts at y = 0 of the current coordinates. Inside a group that is the group's
         // origin, not the top of the picture.
         p.line(x, 0, x, y - size * 0.4, hex("#5a5f69"), 4);
         // The glow goes under the shade and bulb; painted later it would tint them.
         p.glow(x, y + size * 0.3, size * 1.6, hex("#fff2c430"));
         p.poly({x - size * 0.5, y + size * 0.1, x + size * 0.5, y + size * 0.1, x + size * 0.2, y - size * 0.4,
                 x - size * 0.2, y - size * 0.4},
                color(j, "c", "#e8a25a"));
         p.ellipse(x, y + size * 0.1, size * 0.5, size * 0.08, color(j, "c", "#e8a25a").shade(-0.2));
         p.circle(x, y + size * 0.16, size * 0.12, hex("#fff6d8"));
       }},
      {"radiator",
       [](Painter& p, const json& j, const Color&) {
         R r = rect_of(j);
         const Color metal = color(j, "c", "#e9eef2");
         p.shadow(r.x + r.w / 2, r.y + r.h + 6, r.w * 0.5, 10, 0.12);
         // About one fin per 40 units, but at least three. A width of 300 gives 7 fins of 42.9,
         // while 100 gives 3 of 33.3 instead of 2.
         int fins = std::max(3, static_cast<int>(r.w / 40));
         double fw = r.w / fins;
         for (int i = 0; i < fins; ++i) {
           p.rrect(r.x + i * fw + 3, r.y, fw - 6, r.h, fw * 0.4, metal);
           p.rect(r.x + i * fw + fw * 0.35, r.y + 10, fw * 0.12, r.h - 20, metal.shade(-0.08));
         }
         p.rect(r.x - 4, r.y + r.h * 0.12, r.w + 8, 10, metal.shade(-0.12));
         p.rect(r.x - 4, r.y + r.h * 0.82, r.w + 8, 10, metal.shade(-0.12));
       }},
      {"curtains",
       [](Painter& p, const json& j, const Color&) {
         // Two curtains drawn aside either side of a window, on a rod above it.
         R r = rect_of(j);
         const Color cloth = color(j, "c", "#c96f5a");
         p.line(r.x - 40, r.y - 24, r.x + r.w + 40, r.y - 24, hex("#6b4a33"), 10);
         for (int side = 0; side < 2; ++side) {
           // Each curtain is 120 wide at the rod and centred on a side of the window, so half of
           // it covers the glass. The lower edge narrows to 48 and leans towards the middle,
           // mirrored by the two pairs of factors below.
           double x0 = side == 0 ? r.x - 60 : r.x + r.w - 60, w = 120;
           p.poly({x0, r.y - 24, x0 + w, r.y - 24, x0 + w * (side == 0 ? 0.8 : 0.6), r.y + r.h + 40,
                   x0 + w * (side == 0 ? 0.4 : 0.2), r.y + r.h + 40},
                  cloth);
           for (int k = 1; k < 4; ++k)
             p.line(x0 + w * k / 4.0, r.y - 20, x0 + w * (0.3 + k * 0.12), r.y + r.h + 36, cloth.shade(-0.15), 3);
         }
       }},
      {"gear",
       [](Painter& p, const json& j, const Color& c) {
         auto [x, y] = at_of(j);
         double r = num(j, "rad", 30);
         int teeth = j.value("teeth", 10);
         std::vector<double> xy;
         for (int i = 0; i < teeth * 4; ++i) {
           // Each tooth has four corners, a quarter step apart: root, tip, tip, root. The integer
           // division i / 4 picks the tooth. With 10 teeth, i = 5 gives 1.25 * 36 = 45 degrees at
           // the full radius, while roots lie at 0.8 of it.
           double a = (i / 4 + (i % 4) * 0.25) * 2 * 3.14159265358979 / teeth;
           double rr = (i % 4 == 1 || i % 4 == 2) ? r : r * 0.8;
           xy.push_back(x + std::cos(a) * rr);
           xy.push_back(y + std::sin(a) * rr);
         }
         p.poly(xy, c);
         p.circle(x, y, r * 0.55, c.shade(0.2));
         p.circle(x, y, r * 0.2, color(j, "hole", "#2a2a30"));
       }},
      {"mosaic", [](Painter& p, const json& j, const Color&) { mosaic(p, j); }},
      {"group",
       [](Painter& p, const json& j, const Color&) {
         // A transformed sub-list: offset, scale and rotation (degrees) around "at".
         p.save_state();
         // Cairo applies the last transform to the points first, so items are scaled, then
         // rotated, then moved to "at". With "at" (100, 50), scale 2 and rot 90, the item point
         // (10, 0) ends at (100, 70). Moving later would scale and turn the offset too. The scale
         // must not be zero, since Cairo rejects a matrix it cannot invert.
         if (j.contains("at")) {
           auto [x, y] = at_of(j);
           p.translate(x, y);
         }
         if (j.contains("rot")) p.rotate(num(j, "rot", 0) * 3.14159265358979 / 180);
         if (j.contains("scale")) p.scale(num(j, "scale", 1), num(j, "scale", 1));
         // Goes back through draw() for each item, so groups can be nested and their transforms
         // add up. "items" is required, but a value that is not an array draws nothing.
         draw_list(p, j.at("items"));
         p.restore_state();
       }},
  };
  return painters;
}

}  // namespace

// Looks up the painter by "s" and hands it the shape with its "c", or grey if there is none. A
// missing "s" counts as an empty name and throws like any unknown one, so a typing error stops the
// build of the picture instead of dropping a shape.
void draw(Painter& p, const json& j) {
  const std::string s = j.value("s", "");
  const auto painter = shape_painters().find(s);
  if (painter == shape_painters().end()) throw std::runtime_error("unknown shape \"" + s + "\"");
  painter->second(p, j, color(j, "c", "#888888"));
}

// List order is paint order: later shapes cover earlier ones. Anything but an array, null
// included, counts as nothing to draw. If a shape throws, those before it are already on the
// surface.
void draw_list(Painter& p, const json& list) {
  if (!list.is_array()) return;
  for (auto& s : list) draw(p, s);
}

}  // namespace content::shapes
