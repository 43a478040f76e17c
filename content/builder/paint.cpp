// Flat-style drawing helpers over Cairo; see paint.hpp.
#include "content/builder/paint.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace content::paint {

namespace {
constexpr double kPi = 3.14159265358979323846;
// Sets the context's current source, which stays in force for later fills, strokes and text until
// something replaces it. Channels are fractions from 0 to 1 and not premultiplied; Cairo does the
// premultiplying.
void set(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }
// Returns -1 for a character that is no hex digit, which hex() tests before it combines two
// digits.
int hexval(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}
}  // namespace

// Negative f scales the channels towards black, positive f moves them towards white, and alpha is
// kept. A channel of 0.8 becomes 0.6 with f = -0.25 and 0.87 with f = 0.35. Keep f within -1 to 1,
// since nothing here clamps it.
Color Color::shade(double f) const {
  if (f < 0) return {r * (1 + f), g * (1 + f), b * (1 + f), a};
  return {r + (1 - r) * f, g + (1 - g) * f, b + (1 - b) * f, a};
}

Color Color::mix(const Color& o, double t) const {
  return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
}

// Reads #rrggbb or #rrggbbaa. Malformed input yields opaque magenta instead of an error, so a
// mistyped colour shows up in the picture. Without the last pair alpha stays 1; with it,
// "#00000022" gives 34 / 255, about 0.13.
Color hex(const std::string& s) {
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return {1, 0, 1, 1};
  double v[4] = {0, 0, 0, 1};
  // Seven characters give three rounds and nine give four, so v is not overrun; the size test
  // above must hold for this.
  for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
    int hi = hexval(s[1 + i * 2]), lo = hexval(s[2 + i * 2]);
    if (hi < 0 || lo < 0) return {1, 0, 1, 1};
    v[i] = (hi * 16 + lo) / 255.0;
  }
  return {v[0], v[1], v[2], v[3]};
}

// From here on drawing is in units and the scale turns them into pixels, line widths and text
// sizes included. pixel_width() and pixel_height() read w_, h_ and px_, so these must be set
// before the surface is made.
Painter::Painter(double width, double height, double px_per_unit) : w_(width), h_(height), px_(px_per_unit) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixel_width(), pixel_height());
  cr_ = cairo_create(surface_);
  cairo_scale(cr_, px_, px_);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
}

Painter::~Painter() {
  // Cairo counts references: the context holds its own on the surface, so the pixels are freed
  // once both calls have given theirs up.
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

// Rounds to the nearest pixel and gives at least 1, so that a tiny picture still has a surface:
// 10.4 units at 1.5 pixels each make 16.
int Painter::pixel_width() const { return std::max(1, static_cast<int>(std::lround(w_ * px_))); }
int Painter::pixel_height() const { return std::max(1, static_cast<int>(std::lround(h_ * px_))); }

// The two failures differ: a folder that cannot be created throws, while a picture that cannot be
// written is reported and returns false.
bool Painter::save(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  cairo_surface_flush(surface_);
  cairo_status_t st = cairo_surface_write_to_png(surface_, path.c_str());
  if (st != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "builder: cannot write %s: %s\n", path.c_str(), cairo_status_to_string(st));
    return false;
  }
  return true;
}

// Takes pixels, not units, and does not check them: x and y must lie inside pixel_width() and
// pixel_height(). The colour channels come back premultiplied by alpha, as Cairo stores them.
std::uint32_t Painter::pixel_at(int x, int y) {
  // Pending drawing has to reach the memory before it is read directly.
  cairo_surface_flush(surface_);
  // Rows are a stride apart, which may be more than four bytes per pixel times the width.
  const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
  std::uint32_t px;
  std::memcpy(&px, row + x * 4, 4);  // ARGB32 in a native word
  return px;
}

int Painter::alpha_at(int x, int y) { return static_cast<int>(pixel_at(x, y) >> 24); }

// Cairo intersects this with the clip already in force, so a second call can narrow the area but
// not widen it. Wrap it in save_state() and restore_state() to get the old clip back.
void Painter::clip_rect(double x, double y, double w, double h) {
  cairo_rectangle(cr_, x, y, w, h);
  cairo_clip(cr_);
}

// Paints the whole area inside the current clip, whatever transform is active. A translucent
// colour is blended over what is there and does not replace it.
void Painter::fill_all(const Color& c) {
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  set(cr_, c);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void Painter::rect(double x, double y, double w, double h, const Color& c) {
  set(cr_, c);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_fill(cr_);
}

static void rrect_path(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Limits the radius to half the shorter side so that opposite corners cannot overlap: a 40 by 10
  // box asked for radius 8 gets 5.
  r = std::min({r, w / 2, h / 2});
  // Without a new sub-path, Cairo would draw a line from any leftover current point to the start
  // of the first arc. Each later arc is joined to the one before by a straight edge, which forms
  // the sides.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void Painter::rrect(double x, double y, double w, double h, double r, const Color& c) {
  set(cr_, c);
  rrect_path(cr_, x, y, w, h, r);
  cairo_fill(cr_);
}

// The stroke is centred on the outline, so half of lw falls outside the given box.
void Painter::rrect_stroke(double x, double y, double w, double h, double r, const Color& c, double lw) {
  set(cr_, c);
  cairo_set_line_width(cr_, lw);
  rrect_path(cr_, x, y, w, h, r);
  cairo_stroke(cr_);
}

void Painter::rect_stroke(double x, double y, double w, double h, const Color& c, double lw) {
  set(cr_, c);
  cairo_set_line_width(cr_, lw);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_stroke(cr_);
}

void Painter::circle(double cx, double cy, double r, const Color& c) {
  set(cr_, c);
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, cx, cy, r, 0, 2 * kPi);
  cairo_fill(cr_);
}

void Painter::circle_stroke(double cx, double cy, double r, const Color& c, double lw) {
  set(cr_, c);
  cairo_set_line_width(cr_, lw);
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, cx, cy, r, 0, 2 * kPi);
  cairo_stroke(cr_);
}

void Painter::ellipse(double cx, double cy, double rx, double ry, const Color& c) {
  // A zero scale would make the matrix impossible to invert and put the context into an error
  // state, after which Cairo ignores further drawing on it.
  if (rx <= 0 || ry <= 0) return;
  cairo_save(cr_);
  cairo_translate(cr_, cx, cy);
  cairo_scale(cr_, rx, ry);
  set(cr_, c);
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * kPi);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void Painter::line(double x1, double y1, double x2, double y2, const Color& c, double lw, bool round) {
  set(cr_, c);
  cairo_set_line_width(cr_, lw);
  // The cap is set on each call because Cairo keeps the last one, and poly_stroke() leaves it
  // round.
  cairo_set_line_cap(cr_, round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  cairo_move_to(cr_, x1, y1);
  cairo_line_to(cr_, x2, y2);
  cairo_stroke(cr_);
}

// Takes x and y in turn. Fewer than three points enclose nothing and are skipped, and a leftover
// odd value at the end is ignored.
void Painter::poly(const std::vector<double>& xy, const Color& c) {
  if (xy.size() < 6) return;
  set(cr_, c);
  cairo_move_to(cr_, xy[0], xy[1]);
  for (size_t i = 2; i + 1 < xy.size(); i += 2) cairo_line_to(cr_, xy[i], xy[i + 1]);
  cairo_close_path(cr_);
  cairo_fill(cr_);
}

void Painter::poly_stroke(const std::vector<double>& xy, const Color& c, double lw, bool closed) {
  if (xy.size() < 4) return;
  set(cr_, c);
  cairo_set_line_width(cr_, lw);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr_, xy[0], xy[1]);
  for (size_t i = 2; i + 1 < xy.size(); i += 2) cairo_line_to(cr_, xy[i], xy[i + 1]);
  if (closed) cairo_close_path(cr_);
  cairo_stroke(cr_);
}

void Painter::vgradient(double x, double y, double w, double h, const Color& top, const Color& bottom) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_set_source(cr_, g);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_fill(cr_);
  // The context took its own reference in cairo_set_source, so this gives up just the local one.
  cairo_pattern_destroy(g);
}

void Painter::glow(double cx, double cy, double r, const Color& c) {
  cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, c.a);
  // The rim has the same colour with alpha 0, so the glow thins out without shifting towards
  // another hue.
  cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
  cairo_set_source(cr_, g);
  cairo_arc(cr_, cx, cy, r, 0, 2 * kPi);
  cairo_fill(cr_);
  cairo_pattern_destroy(g);
}

// Draws a unit circle under a scale, so one radial gradient serves flat ellipses too. Darkness is
// alpha at the centre, 70% of it at 0.6 of the radius and nothing at the rim. Both radii must be
// above zero.
void Painter::shadow(double cx, double cy, double rx, double ry, double alpha) {
  cairo_save(cr_);
  cairo_translate(cr_, cx, cy);
  cairo_scale(cr_, rx, ry);
  cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(g, 0, 0.1, 0.05, 0.05, alpha);
  cairo_pattern_add_color_stop_rgba(g, 0.6, 0.1, 0.05, 0.05, alpha * 0.7);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.1, 0.05, 0.05, 0);
  cairo_set_source(cr_, g);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * kPi);
  cairo_fill(cr_);
  cairo_pattern_destroy(g);
  cairo_restore(cr_);
}

static void font(cairo_t* cr, double size, bool bold) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

// Measures the advance, the same figure text() aligns by, so spaces at the ends count and the
// inked width may differ.
double Painter::text_width(const std::string& s, double size, bool bold) {
  font(cr_, size, bold);
  cairo_text_extents_t e;
  cairo_text_extents(cr_, s.c_str(), &e);
  return e.x_advance;
}

void Painter::text(const std::string& s, double x, double y, double size, const Color& c, Align align, bool bold) {
  font(cr_, size, bold);
  cairo_text_extents_t e;
  cairo_text_extents(cr_, s.c_str(), &e);
  double tx = x;
  if (align == Align::kCenter) tx = x - e.x_advance / 2;
  if (align == Align::kRight) tx = x - e.x_advance;
  set(cr_, c);
  // y is the middle of the line, while Cairo wants the baseline. Lowering it by 0.36 of the size
  // roughly centres capitals and digits: at size 20 the baseline is y + 7.2.
  cairo_move_to(cr_, tx, y + size * 0.36);
  cairo_show_text(cr_, s.c_str());
}

void Painter::text_lines(const std::vector<std::string>& lines, double x, double y, double size, double line_h,
                         const Color& c, Align align, bool bold) {
  // Here y is the top of the block, and each line is centred in its own band: with line_h 30 the
  // first sits at y + 15 and the second at y + 45.
  for (size_t i = 0; i < lines.size(); ++i) text(lines[i], x, y + line_h * (i + 0.5), size, c, align, bold);
}

// ---- props

void bird(Painter& p, double cx, double cy, double s, const Color& body, double facing, bool wings_up) {
  p.save_state();
  p.translate(cx, cy);
  // The bird is drawn looking right, so facing -1 mirrors it to look left. Zero is not allowed, as
  // it would flatten the matrix.
  p.scale(facing, 1);
  Color dark = body.shade(-0.25), light = body.shade(0.35);
  // tail
  p.poly({-0.38 * s, -0.02 * s, -0.72 * s, -0.16 * s, -0.68 * s, 0.10 * s}, dark);
  // body and belly
  p.ellipse(0, 0.02 * s, 0.42 * s, 0.30 * s, body);
  p.ellipse(0.06 * s, 0.12 * s, 0.28 * s, 0.17 * s, light);
  // head
  p.circle(0.32 * s, -0.2 * s, 0.2 * s, body);
  // beak
  p.poly({0.49 * s, -0.24 * s, 0.66 * s, -0.18 * s, 0.49 * s, -0.12 * s}, hex("#f2a93b"));
  // eye
  p.circle(0.38 * s, -0.24 * s, 0.055 * s, hex("#1d1d24"));
  // The highlight lies within the eye. The eye's offset of 0.38 and -0.24 times s is repeated in
  // cage_bird_eye() and cage(), so all of them have to change together.
  p.circle(0.395 * s, -0.255 * s, 0.018 * s, hex("#ffffff"));
  // wing
  if (wings_up)
    p.poly({-0.12 * s, -0.06 * s, 0.16 * s, -0.04 * s, -0.06 * s, -0.62 * s}, dark);
  else
    p.ellipse(-0.08 * s, 0.0, 0.25 * s, 0.14 * s, dark);
  // feet
  p.line(-0.02 * s, 0.3 * s, -0.04 * s, 0.42 * s, hex("#c77b30"), 0.04 * s);
  p.line(0.12 * s, 0.3 * s, 0.12 * s, 0.42 * s, hex("#c77b30"), 0.04 * s);
  p.restore_state();
}

void wood_grain(Painter& p, double x, double y, double w, double h, const Color& wood) {
  if (w < 8 || h < 8) return;
  // A small hash of the rectangle seeds the streaks, so the same surface always looks the same.
  auto hash = [](double a) {
    // The fractional part gives a repeatable value from 0 up to 1, also when the sine is negative,
    // because floor rounds down.
    double v = std::sin(a * 12.9898) * 43758.5453;
    return v - std::floor(v);
  };
  double seed = hash(x * 0.013 + y * 0.007 + w * 0.003 + h * 0.011);
  p.save_state();
  p.clip_rect(x, y, w, h);
  int lines = std::max(2, static_cast<int>(h / 14));
  for (int i = 0; i < lines; ++i) {
    double r = hash(seed * 100 + i * 7.31);
    // Each streak gets an equal band and is moved by at most 0.3 of it. A height of 70 makes 5
    // bands of 14, so the first streak is centred 7 units down, give or take 4.2.
    double ly = y + (i + 0.5) * h / lines + (r - 0.5) * h / lines * 0.6;
    double amp = 1.5 + 3 * hash(seed + i), period = 90 + 140 * hash(seed * 3 + i), phase = 6.28 * r;
    std::vector<double> xy;
    for (double lx = x - 10; lx <= x + w + 10; lx += 16) {
      xy.push_back(lx);
      xy.push_back(ly + amp * std::sin(phase + lx / period * 6.28));
    }
    Color c = (i % 3 == 1) ? wood.shade(0.12).with_alpha(0.35) : wood.shade(-0.22).with_alpha(0.30);
    p.poly_stroke(xy, c, 1.6 + 1.4 * hash(seed * 5 + i), false);
  }
  p.restore_state();
}

void padlock(Painter& p, double cx, double cy, double s, const Color& body, bool keyhole) {
  Color metal = hex("#b8bcc4");
  p.save_state();
  cairo_t* cr = p.cr();
  cairo_set_source_rgba(cr, metal.r, metal.g, metal.b, 1);
  cairo_set_line_width(cr, s * 0.13);
  cairo_new_sub_path(cr);
  // With y pointing down, the sweep from kPi to 2 * kPi is the upper half of the circle. It ends
  // on the right, where that leg continues; the left leg needs its own move.
  cairo_arc(cr, cx, cy - s * 0.18, s * 0.26, kPi, 2 * kPi);
  cairo_line_to(cr, cx + s * 0.26, cy);
  cairo_move_to(cr, cx - s * 0.26, cy - s * 0.18);
  cairo_line_to(cr, cx - s * 0.26, cy);
  cairo_stroke(cr);
  p.restore_state();
  // Drawn after the shackle and starting 0.05 * s above cy, the body hides the ends of both legs,
  // which stop at cy.
  p.rrect(cx - s * 0.4, cy - s * 0.05, s * 0.8, s * 0.6, s * 0.1, body);
  p.rrect(cx - s * 0.4, cy + s * 0.37, s * 0.8, s * 0.18, s * 0.08, body.shade(-0.2));
  if (keyhole) {
    p.circle(cx, cy + s * 0.17, s * 0.07, hex("#26262e"));
    p.rect(cx - s * 0.03, cy + s * 0.17, s * 0.06, s * 0.16, hex("#26262e"));
  }
}

// A kind not listed here, the empty string included, draws nothing.
void mark(Painter& p, const std::string& kind, double cx, double cy, double size, const Color& c) {
  double r = size / 2;
  if (kind == "circle")
    p.circle(cx, cy, r * 0.9, c);
  else if (kind == "triangle")
    p.poly({cx, cy - r, cx + r, cy + r * 0.8, cx - r, cy + r * 0.8}, c);
  else if (kind == "square")
    p.rect(cx - r * 0.8, cy - r * 0.8, r * 1.6, r * 1.6, c);
  else if (kind == "diamond")
    p.poly({cx, cy - r, cx + r * 0.8, cy, cx, cy + r, cx - r * 0.8, cy}, c);
}

void key(Painter& p, double cx, double cy, double s, const Color& metal, const Color& tag, double angle,
         const std::string& tag_text, const std::string& tag_mark) {
  p.save_state();
  p.translate(cx, cy);
  p.rotate(angle);
  Color dark = metal.shade(-0.3);
  // tag on a string
  if (tag.a > 0) {
    p.line(-0.42 * s, 0, -0.6 * s, 0.16 * s, hex("#7a6a55"), 0.025 * s);
    p.rrect(-0.86 * s, 0.1 * s, 0.36 * s, 0.24 * s, 0.05 * s, tag);
    p.circle(-0.55 * s, 0.15 * s, 0.025 * s, hex("#fff8e8"));
    // Text wins over a mark when both are given, and neither appears if the tag colour has alpha
    // 0.
    if (!tag_text.empty())
      p.text(tag_text, -0.7 * s, 0.23 * s, 0.12 * s, hex("#ffffff"), Painter::Align::kCenter, true);
    else if (!tag_mark.empty())
      mark(p, tag_mark, -0.7 * s, 0.22 * s, 0.15 * s, hex("#1d1d24"));
  }
  // bow: a ring, so its hole shows whatever the key lies on in the same picture
  p.circle_stroke(-0.3 * s, 0, 0.12 * s, metal, 0.1 * s);
  // The ring is 0.1 * s wide around radius 0.12 * s, so it covers 0.07 to 0.17. This dark line
  // edges the hole, and the one at 0.17 further down edges the outside.
  p.circle_stroke(-0.3 * s, 0, 0.07 * s, dark, 0.015 * s);
  // shaft and teeth
  p.rect(-0.14 * s, -0.04 * s, 0.58 * s, 0.08 * s, metal);
  p.rect(0.28 * s, 0.04 * s, 0.06 * s, 0.12 * s, metal);
  p.rect(0.38 * s, 0.04 * s, 0.06 * s, 0.17 * s, metal);
  p.line(-0.12 * s, -0.015 * s, 0.42 * s, -0.015 * s, metal.shade(0.4), 0.02 * s);
  p.circle_stroke(-0.3 * s, 0, 0.17 * s, dark, 0.02 * s);
  p.restore_state();
}

void die(Painter& p, double cx, double cy, double s, int pips, const Color& body, const Color& pip) {
  p.rrect(cx - s / 2 + s * 0.04, cy - s / 2 + s * 0.06, s, s, s * 0.18, body.shade(-0.3));
  p.rrect(cx - s / 2, cy - s / 2, s, s, s * 0.18, body);
  double o = s * 0.27, r = s * 0.085;
  // Takes grid places of -1, 0 or 1 instead of distances. Any pip count outside 1 to 6 leaves the
  // face blank.
  auto d = [&](double dx, double dy) { p.circle(cx + dx * o, cy + dy * o, r, pip); };
  switch (pips) {
    case 1: d(0, 0); break;
    case 2:
      d(-1, -1);
      d(1, 1);
      break;
    case 3:
      d(-1, -1);
      d(0, 0);
      d(1, 1);
      break;
    case 4:
      d(-1, -1);
      d(1, -1);
      d(-1, 1);
      d(1, 1);
      break;
    case 5:
      d(-1, -1);
      d(1, -1);
      d(0, 0);
      d(-1, 1);
      d(1, 1);
      break;
    case 6:
      d(-1, -1);
      d(1, -1);
      d(-1, 0);
      d(1, 0);
      d(-1, 1);
      d(1, 1);
      break;
    default: break;
  }
}

void clock_face(Painter& p, double cx, double cy, double r, double hours, double minutes, const Color& rim,
                bool numbers) {
  p.circle(cx, cy + r * 0.06, r * 1.08, rim.shade(-0.35));
  p.circle(cx, cy, r * 1.08, rim);
  p.circle(cx, cy, r * 0.92, hex("#fffaf0"));
  Color ink = hex("#2b2b33");
  for (int i = 0; i < 12; ++i) {
    double a = i * kPi / 6;
    // The angle starts at twelve o'clock and grows clockwise, hence sine for x and minus cosine
    // for y.
    double x = std::sin(a), y = -std::cos(a);
    if (numbers) {
      p.text(std::to_string(i == 0 ? 12 : i), cx + x * r * 0.72, cy + y * r * 0.72, r * 0.2, ink,
             Painter::Align::kCenter, true);
    } else {
      p.line(cx + x * r * 0.7, cy + y * r * 0.7, cx + x * r * 0.84, cy + y * r * 0.84, ink, r * 0.07);
    }
  }
  // The hour hand creeps on with the minutes: at 3:30 it stands at 3.5 * 30 = 105 degrees and the
  // minute hand at 180. Pass whole hours, because a fraction would add to the minutes' share.
  double ha = (std::fmod(hours, 12) + minutes / 60) * kPi / 6, ma = minutes * kPi / 30;
  p.line(cx, cy, cx + std::sin(ha) * r * 0.45, cy - std::cos(ha) * r * 0.45, ink, r * 0.09);
  p.line(cx, cy, cx + std::sin(ma) * r * 0.66, cy - std::cos(ma) * r * 0.66, ink, r * 0.055);
  p.circle(cx, cy, r * 0.07, hex("#c0392b"));
}

void plant(Painter& p, double cx, double bottom, double s, const Color& pot) {
  Color leaf = hex("#4f9d5d"), leaf2 = hex("#3c8150");
  p.shadow(cx, bottom, s * 0.4, s * 0.07);
  // Each row holds the lean, the length factor and the choice of green. Leaves turn about a point
  // just below the pot's rim and are drawn first, so the pot covers their lower ends.
  const double leaves[][3] = {{-0.9, 0.75, 0}, {-0.45, 0.95, 1}, {0, 1.05, 0}, {0.45, 0.95, 1}, {0.9, 0.75, 0}};
  for (auto& l : leaves) {
    p.save_state();
    p.translate(cx, bottom - s * 0.42);
    p.rotate(l[0] * 0.7);
    p.ellipse(0, -s * 0.35 * l[1], s * 0.1, s * 0.34 * l[1], l[2] > 0 ? leaf2 : leaf);
    p.restore_state();
  }
  p.poly(
      {cx - s * 0.28, bottom - s * 0.45, cx + s * 0.28, bottom - s * 0.45, cx + s * 0.2, bottom, cx - s * 0.2, bottom},
      pot);
  p.rect(cx - s * 0.31, bottom - s * 0.5, s * 0.62, s * 0.1, pot.shade(-0.15));
}

void books(Painter& p, double x, double bottom, double h, const std::vector<std::string>& colors, double w_each) {
  double cx = x;
  int i = 0;
  for (auto& c : colors) {
    // Heights vary by position in a fixed cycle of five, so a row looks uneven yet the same in
    // each build: 0.8, 0.9, 1.0, 0.85 and 0.95 of h.
    double bh = h * (0.8 + 0.2 * ((i * 37) % 5) / 4.0);
    Color col = hex(c);
    p.rect(cx, bottom - bh, w_each * 0.94, bh, col);
    p.rect(cx, bottom - bh + bh * 0.12, w_each * 0.94, bh * 0.05, col.shade(0.35));
    p.rect(cx, bottom - bh * 0.22, w_each * 0.94, bh * 0.05, col.shade(0.35));
    cx += w_each;
    ++i;
  }
}

void note(Painter& p, double x, double y, double w, double h, const std::vector<std::string>& lines, double ts,
          double angle, const Color& paper) {
  p.save_state();
  p.translate(x + w / 2, y + h / 2);
  p.rotate(angle);
  p.rect(-w / 2 + w * 0.02, -h / 2 + h * 0.03, w, h, hex("#00000022"));
  p.rect(-w / 2, -h / 2, w, h, paper);
  // The ruled lines use the same spacing of 1.5 * ts as the text. ts must be above zero, since it
  // is the loop's step.
  for (double ly = -h / 2 + ts * 1.6; ly < h / 2 - ts * 0.4; ly += ts * 1.5)
    p.line(-w / 2 + w * 0.06, ly + ts * 0.45, w / 2 - w * 0.06, ly + ts * 0.45, hex("#dfe4f0"), ts * 0.06);
  p.circle(0, -h / 2 + ts * 0.5, ts * 0.22, hex("#d9534f"));
  double total = lines.size() * ts * 1.5;
  // Centres the block on the paper. With ts 10 and two lines, total is 30, ty starts at -12 and
  // the lines' middles fall at -7.5 and 7.5.
  double ty = -total / 2 + ts * 0.3;
  for (auto& l : lines) {
    p.text(l, 0, ty + ts * 0.45, ts, hex("#2d3142"), Painter::Align::kCenter, false);
    ty += ts * 1.5;
  }
  p.restore_state();
}

void frame(Painter& p, double x, double y, double w, double h, const Color& wood, const Color& mat) {
  double b = std::min(w, h) * 0.07;
  p.rect(x + b * 0.3, y + b * 0.5, w, h, hex("#00000026"));
  p.rect(x, y, w, h, wood);
  p.rect(x + b * 0.25, y + b * 0.25, w - b * 0.5, h - b * 0.5, wood.shade(0.15));
  p.rect(x + b, y + b, w - 2 * b, h - 2 * b, mat);
}

void window(Painter& p, double x, double y, double w, double h, const Color& fc, bool branch) {
  // The border is a fixed width, not a share of the size, so w and h must be well over 52 to leave
  // any glass.
  double b = 26;
  p.rect(x - 10, y + h - 6, w + 20, 34, fc.shade(-0.1));
  p.rect(x, y, w, h, fc);
  p.vgradient(x + b, y + b, w - 2 * b, h - 2 * b, hex("#8ec9ef"), hex("#d7eefa"));
  // clouds and a far hill
  p.save_state();
  // The hills' centres lie at or below the window's bottom edge and the branch starts outside the
  // frame; this clip cuts them to the glass. It is lifted before the bars are drawn over the view.
  p.clip_rect(x + b, y + b, w - 2 * b, h - 2 * b);
  Color cloud = hex("#ffffffd0");
  p.ellipse(x + w * 0.3, y + h * 0.28, w * 0.12, h * 0.06, cloud);
  p.ellipse(x + w * 0.38, y + h * 0.25, w * 0.1, h * 0.07, cloud);
  p.ellipse(x + w * 0.72, y + h * 0.4, w * 0.09, h * 0.05, cloud);
  p.ellipse(x + w * 0.5, y + h * 1.05, w * 0.7, h * 0.3, hex("#8cc084"));
  p.ellipse(x + w * 0.1, y + h * 1.0, w * 0.4, h * 0.22, hex("#79b072"));
  if (branch) {
    Color bark = hex("#7b5536");
    p.line(x + w + 10, y + h * 0.62, x + w * 0.25, y + h * 0.7, bark, 16);
    p.line(x + w * 0.6, y + h * 0.67, x + w * 0.45, y + h * 0.5, bark, 9);
    p.ellipse(x + w * 0.42, y + h * 0.48, 30, 16, hex("#5faa5f"));
    p.ellipse(x + w * 0.3, y + h * 0.66, 26, 14, hex("#5faa5f"));
    p.ellipse(x + w * 0.8, y + h * 0.58, 28, 15, hex("#5faa5f"));
  }
  p.restore_state();
  p.rect(x + w / 2 - 8, y + b, 16, h - 2 * b, fc);
  p.rect(x + b, y + h * 0.45 - 8, w - 2 * b, 16, fc);
  p.rect_stroke(x + b, y + b, w - 2 * b, h - 2 * b, fc.shade(-0.2), 4);
}

void star(Painter& p, double cx, double cy, double r, const Color& c, int points) {
  std::vector<double> xy;
  for (int i = 0; i < points * 2; ++i) {
    // Starts at the top and alternates outer and inner corners: five points make ten corners, 36
    // degrees apart. Fewer than two points give too few corners, and poly() draws nothing.
    double a = -kPi / 2 + i * kPi / points;
    double rr = (i % 2 == 0) ? r : r * 0.45;
    xy.push_back(cx + std::cos(a) * rr);
    xy.push_back(cy + std::sin(a) * rr);
  }
  p.poly(xy, c);
}

void fruit(Painter& p, const std::string& kind, double cx, double cy, double s) {
  if (kind == "apple") {
    p.circle(cx - s * 0.12, cy, s * 0.32, hex("#d63a3a"));
    p.circle(cx + s * 0.12, cy, s * 0.32, hex("#d63a3a"));
    p.ellipse(cx - s * 0.14, cy - s * 0.1, s * 0.08, s * 0.12, hex("#ef7a6f"));
    p.line(cx, cy - s * 0.3, cx + s * 0.04, cy - s * 0.48, hex("#6b4a2b"), s * 0.06);
    p.ellipse(cx + s * 0.14, cy - s * 0.42, s * 0.12, s * 0.06, hex("#5aa25a"));
  } else if (kind == "pear") {
    p.circle(cx, cy + s * 0.1, s * 0.32, hex("#e8c53a"));
    p.circle(cx, cy - s * 0.18, s * 0.2, hex("#e8c53a"));
    p.ellipse(cx - s * 0.1, cy + s * 0.02, s * 0.07, s * 0.12, hex("#f6e48a"));
    p.line(cx, cy - s * 0.36, cx - s * 0.04, cy - s * 0.52, hex("#6b4a2b"), s * 0.06);
  } else if (kind == "plum") {
    p.circle(cx, cy, s * 0.3, hex("#7b3f9e"));
    p.ellipse(cx - s * 0.1, cy - s * 0.08, s * 0.06, s * 0.1, hex("#a976c4"));
    p.line(cx, cy - s * 0.28, cx + s * 0.05, cy - s * 0.42, hex("#6b4a2b"), s * 0.05);
  }
}

void arrow_icon(Painter& p, double cx, double cy, double s, int dir, const Color& c) {
  // dir: 0 up, 1 down, 2 left, 3 right
  p.save_state();
  p.translate(cx, cy);
  // The arrow is drawn pointing up and turned from there; a positive angle turns clockwise on
  // screen. The mask keeps the index within the table, so 5 acts as 1.
  const double rot[] = {0, kPi, -kPi / 2, kPi / 2};
  p.rotate(rot[dir & 3]);
  p.poly({0, -s * 0.42, s * 0.4, s * 0.05, s * 0.16, s * 0.05, s * 0.16, s * 0.4, -s * 0.16, s * 0.4, -s * 0.16,
          s * 0.05, -s * 0.4, s * 0.05},
         c);
  p.restore_state();
}

// Repeats the layout sums of cage(), so the eye can be found without drawing. For a standing cage
// 100 by 200 at the origin, the perch is at 128.32, the bird's size 42 and the eye at (65.96,
// 101.24).
BirdEye cage_bird_eye(double x, double y, double w, double h, bool hanging) {
  double dome_h = h * 0.22, body_top = y + dome_h + (hanging ? h * 0.12 : 0), base_h = h * 0.1;
  double perch_y = body_top + (y + h - base_h - body_top) * 0.62;
  // The feet reach 0.42 * s below the bird's centre, about 0.176 * w, so a lift of 0.17 * w sets
  // them on the perch.
  double s = w * 0.42, cx = x + w * 0.5, cy = perch_y - w * 0.17;
  return {cx + 0.38 * s, cy - 0.24 * s, s};
}

void closed_eye(Painter& p, double cx, double cy, double s, const Color& body) {
  // The body-coloured disc is wider than the eye of radius 0.055 * s and hides it with its
  // highlight. s must be the size the bird was drawn with.
  p.circle(cx, cy, 0.075 * s, body);
  p.line(cx - 0.06 * s, cy + 0.005 * s, cx + 0.06 * s, cy + 0.005 * s, hex("#1d1d24"), 0.022 * s);
}

// Paints from back to front: bird, then bars, then door and its fastenings, then base. The bird
// thus sits behind the bars, and the base covers their lower ends.
void cage(Painter& p, double x, double y, double w, double h, const CageLook& L) {
  Color metal = L.metal, dark = L.metal.shade(-0.3);
  double top = y, bottom = y + h;
  double dome_h = h * 0.22;
  // A hanging cage gives up 12% of its height at the top for the ring.
  double body_top = top + dome_h + (L.hanging ? h * 0.12 : 0);
  if (L.hanging) {
    p.line(x + w / 2, y - 400, x + w / 2, top + h * 0.1, dark, 6);
    p.circle_stroke(x + w / 2, top + h * 0.06, h * 0.04, metal, 7);
  } else {
    p.shadow(x + w / 2, bottom, w * 0.55, h * 0.05);
  }
  double base_h = h * 0.1;
  double bx0 = x + w * 0.06, bx1 = x + w * 0.94;
  // back bars
  int nb = 9;
  // floor
  p.rect(bx0, bottom - base_h - 6, bx1 - bx0, 10, L.base.shade(0.25));
  // bird inside
  if (L.bird_inside) {
    double perch_y = body_top + (bottom - base_h - body_top) * 0.62;
    p.line(bx0 + 10, perch_y, bx1 - 10, perch_y, hex("#8b6a45"), 10);
    BirdEye eye = cage_bird_eye(x, y, w, h, L.hanging);
    // Takes the eye's offset away again to get the bird's centre, so the drawn bird and
    // cage_bird_eye() agree.
    bird(p, eye.x - 0.38 * eye.bird_size, eye.y + 0.24 * eye.bird_size, eye.bird_size, L.bird, 1, false);
  }
  // the door: the middle part of the front
  double dx0 = x + w * 0.3, dx1 = x + w * 0.7;
  double dy0 = body_top + (bottom - base_h - body_top) * 0.35, dy1 = bottom - base_h;
  // bars and dome; an open door leaves a gap in the front bars
  cairo_t* cr = p.cr();
  cairo_set_source_rgba(cr, metal.r, metal.g, metal.b, 1);
  cairo_set_line_width(cr, 6);
  for (int i = 0; i <= nb; ++i) {
    double bx = bx0 + (bx1 - bx0) * i / nb;
    double t = (bx - (x + w / 2)) / ((bx1 - bx0) / 2);
    // The dome follows half an ellipse: full height in the middle, where t is 0, and none at the
    // outer bars. The max guards the square root against a tiny negative from rounding.
    double dome_y = body_top - dome_h * std::sqrt(std::max(0.0, 1 - t * t));
    // With x 0 and w 100 the bars stand about 9.8 apart and the doorway spans 30 to 70, so the
    // four bars from 35.3 to 64.7 stop at its top edge.
    bool gap = L.door_open && bx > dx0 + 2 && bx < dx1 - 2;
    cairo_move_to(cr, bx, gap ? dy0 : bottom - base_h);
    cairo_line_to(cr, bx, body_top);
    cairo_curve_to(cr, bx, body_top - dome_h * 0.3, x + w / 2 + (bx - x - w / 2) * 0.3, dome_y, x + w / 2,
                   body_top - dome_h);
  }
  cairo_stroke(cr);
  p.line(bx0, body_top, bx1, body_top, dark, 9);
  p.line(bx0, body_top + (bottom - base_h - body_top) * 0.35, bx1, body_top + (bottom - base_h - body_top) * 0.35,
         metal, 5);
  if (L.door_open) {
    // the door swung outward to the left: a slanted frame
    p.rect(dx0 + 3, dy0 + 3, dx1 - dx0 - 6, dy1 - dy0 - 6, hex("#00000000"));
    // The open door keeps its hinge side at dx0 and reaches left by 0.55 of its width. The far
    // side is shorter, 22 lower at the top and 10 higher at the bottom, and the bars below follow
    // that slant through t.
    std::vector<double> d = {dx0, dy0, dx0 - (dx1 - dx0) * 0.55, dy0 + 22, dx0 - (dx1 - dx0) * 0.55, dy1 - 10,
                             dx0, dy1};
    p.poly_stroke(d, dark, 7);
    for (int i = 1; i < 4; ++i) {
      double t = i / 4.0;
      p.line(dx0 - (dx1 - dx0) * 0.55 * t, dy0 + 22 * t, dx0 - (dx1 - dx0) * 0.55 * t, dy1 - 10 * t, metal, 5);
    }
  } else {
    p.rect_stroke(dx0, dy0, dx1 - dx0, dy1 - dy0, dark, 7);
    if (L.padlock) padlock(p, dx1 - 4, dy0 + (dy1 - dy0) * 0.45, w * 0.2, L.lock);
    if (L.rope) {
      Color rope = hex("#c8a36a");
      p.line(dx1 - 14, dy0 + 10, dx1 + 22, dy1 - 16, rope, 12);
      p.line(dx1 + 22, dy0 + 10, dx1 - 14, dy1 - 16, rope, 12);
      p.circle(dx1 + 4, (dy0 + dy1) / 2 - 3, 16, rope.shade(-0.15));
    }
  }
  // base
  p.rrect(x, bottom - base_h, w, base_h, 8, L.base);
  p.rect(x, bottom - base_h, w, base_h * 0.3, L.base.shade(0.2));
  if (!L.mark.empty()) {
    // The plate is at least 40 high so the mark stays readable on a small cage. At h = 300 the
    // base is 30 high, so the plate sticks out 5 above and below it.
    double mh = std::max(base_h * 0.9, 40.0), mx = x + w / 2, my = bottom - base_h / 2;
    p.rrect(mx - mh * 0.8, my - mh / 2, mh * 1.6, mh, mh * 0.2, hex("#f4ecd8"));
    mark(p, L.mark, mx, my, mh * 0.62, hex("#1d1d24"));
  }
}

}  // namespace content::paint
