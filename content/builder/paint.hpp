// Flat-style drawing on Cairo surfaces: colours, shapes, text and the props that every room and
// item picture is made of. Callers draw in design units (canvas units of the scene object the
// picture belongs to); a Painter maps them to pixels with one scale factor.
#pragma once

#include <cairo.h>
#include <cstdint>
#include <string>
#include <vector>

namespace content::paint {

struct Color {
  double r = 0, g = 0, b = 0, a = 1;
  Color with_alpha(double na) const { return {r, g, b, na}; }
  // Mixes towards black (f < 0) or white (f > 0) for shading faces of flat objects.
  Color shade(double f) const;
  Color mix(const Color& o, double t) const;
};

// "#rrggbb" or "#rrggbbaa"; unknown text gives magenta so mistakes show.
Color hex(const std::string& s);

class Painter {
 public:
  // A transparent picture of width x height design units, drawn at px_per_unit pixels per unit.
  Painter(double width, double height, double px_per_unit);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  cairo_t* cr() { return cr_; }
  double width() const { return w_; }
  double height() const { return h_; }
  int pixel_width() const;
  int pixel_height() const;
  // Writes the PNG, making missing folders. Returns false and prints why on failure.
  bool save(const std::string& path);
  // Opacity 0..255 of pixel (x, y) of what has been drawn so far.
  int alpha_at(int x, int y);
  // Premultiplied ARGB of pixel (x, y), as Cairo keeps it.
  std::uint32_t pixel_at(int x, int y);

  void save_state() { cairo_save(cr_); }
  void restore_state() { cairo_restore(cr_); }
  void translate(double x, double y) { cairo_translate(cr_, x, y); }
  void scale(double sx, double sy) { cairo_scale(cr_, sx, sy); }
  void rotate(double rad) { cairo_rotate(cr_, rad); }
  void clip_rect(double x, double y, double w, double h);

  void fill_all(const Color& c);
  void rect(double x, double y, double w, double h, const Color& c);
  void rrect(double x, double y, double w, double h, double r, const Color& c);
  void rrect_stroke(double x, double y, double w, double h, double r, const Color& c, double lw);
  void rect_stroke(double x, double y, double w, double h, const Color& c, double lw);
  void circle(double cx, double cy, double r, const Color& c);
  void circle_stroke(double cx, double cy, double r, const Color& c, double lw);
  void ellipse(double cx, double cy, double rx, double ry, const Color& c);
  void line(double x1, double y1, double x2, double y2, const Color& c, double lw, bool round = true);
  void poly(const std::vector<double>& xy, const Color& c);
  void poly_stroke(const std::vector<double>& xy, const Color& c, double lw, bool closed = true);
  void vgradient(double x, double y, double w, double h, const Color& top, const Color& bottom);
  // A soft round glow of colour c fading to nothing at radius r (light on a wall, a lamp's pool).
  void glow(double cx, double cy, double r, const Color& c);
  // A soft contact shadow under an object.
  void shadow(double cx, double cy, double rx, double ry, double alpha = 0.18);

  enum class Align { kLeft, kCenter, kRight };
  // Text with its baseline centred vertically around y (the middle of capital letters).
  void text(const std::string& s, double x, double y, double size, const Color& c, Align align = Align::kCenter,
            bool bold = false);
  double text_width(const std::string& s, double size, bool bold = false);
  // Several lines from the top y, each line_h apart.
  void text_lines(const std::vector<std::string>& lines, double x, double y, double size, double line_h, const Color& c,
                  Align align = Align::kLeft, bool bold = false);

 private:
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  double w_, h_, px_;
};

// ---- Props shared by rooms, items and panels. Positions are in the caller's design units.

// Grain over a wooden surface: thin wavy streaks a little darker and lighter than the wood, laid
// the same way every time for the same rectangle (pictures that must agree, such as a room sheet
// and the chips of an action over it, draw the same grain).
void wood_grain(Painter& p, double x, double y, double w, double h, const Color& wood);

// A bird seen from the side, body centre (cx, cy), size = body length; facing +1 right, -1 left.
void bird(Painter& p, double cx, double cy, double size, const Color& body, double facing = 1, bool wings_up = false);
// A bird cage: bars over a base; door_open shows the door swung aside.
struct CageLook {
  Color metal = hex("#c9a24a");
  Color base = hex("#8a5a3a");
  bool hanging = true;
  bool door_open = false;
  bool bird_inside = true;
  Color bird = hex("#3f8fd8");
  bool padlock = false;  // a key lock hanging on the door
  Color lock = hex("#3f8fd8");
  bool rope = false;  // tied shut with a rope (cut to open)
  std::string mark;   // a shape on a plate on the base ("circle", "triangle", "square"), matching its key's tag
};
void cage(Painter& p, double x, double y, double w, double h, const CageLook& look);
// Where cage() puts the eye of the bird inside, and the bird's size, for a cage drawn at (x, y, w, h).
struct BirdEye {
  double x = 0, y = 0, bird_size = 0;
};
BirdEye cage_bird_eye(double x, double y, double w, double h, bool hanging);
// A bird's eye closed, at the eye's place of a bird of that size and colour: a blink drawn over it.
void closed_eye(Painter& p, double cx, double cy, double bird_size, const Color& body);
void padlock(Painter& p, double cx, double cy, double size, const Color& body, bool keyhole = true);
void key(Painter& p, double cx, double cy, double size, const Color& metal, const Color& tag, double angle = 0,
         const std::string& tag_text = "", const std::string& tag_mark = "");
// A small shape that tells apart things that also differ in colour, for players who do not see the
// colours apart: "circle", "triangle", "square" or "diamond", centred at (cx, cy), `size` across.
void mark(Painter& p, const std::string& kind, double cx, double cy, double size, const Color& c);
void die(Painter& p, double cx, double cy, double size, int pips, const Color& body, const Color& pip);
void clock_face(Painter& p, double cx, double cy, double r, double hours, double minutes, const Color& rim,
                bool numbers = true);
void plant(Painter& p, double cx, double bottom, double size, const Color& pot);
void books(Painter& p, double x, double bottom, double h, const std::vector<std::string>& colors, double w_each);
void note(Painter& p, double x, double y, double w, double h, const std::vector<std::string>& lines, double text_size,
          double angle = 0, const Color& paper = hex("#fbf6e6"));
void frame(Painter& p, double x, double y, double w, double h, const Color& wood, const Color& mat);
void window(Painter& p, double x, double y, double w, double h, const Color& frame_color, bool branch = true);
void star(Painter& p, double cx, double cy, double r, const Color& c, int points = 5);
void fruit(Painter& p, const std::string& kind, double cx, double cy, double size);
void arrow_icon(Painter& p, double cx, double cy, double size, int dir, const Color& c);

}  // namespace content::paint
