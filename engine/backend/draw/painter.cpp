// The world walk and the placing of quads, tiles and text blocks on the screen.
//
// Pixel rule: a screen pixel belongs to a rectangle when its centre lies inside it (left and
// bottom edges in, right and top edges out). Masks, images and tiles all use this rule, so a
// mask's clip is exactly the part where the hit test finds its descendants, and tiles that
// share an edge neither overlap nor leave a gap.
#include "engine/backend/draw/painter.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/backend/draw/blend.hpp"
#include "engine/backend/draw/pictures.hpp"
#include "engine/backend/draw/text.hpp"
#include "engine/core/world.hpp"
#include "engine/sys/dump.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/focus_ring.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input.hpp"

namespace engine::draw {
namespace {

// Screen pixels, y up from the bottom, half-open: x0 <= x < x1, y0 <= y < y1.
struct PixRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  PixRect intersect(const PixRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
};

int pixel_edge(float v) {
  // Far beyond any screen; keeps the conversion to int defined for objects parked off screen.
  constexpr float kFar = 1.0e8f;
  return static_cast<int>(std::ceil(std::clamp(v, -kFar, kFar) - 0.5f));
}

PixRect to_pixels(float min_x, float min_y, float max_x, float max_y) {
  return {pixel_edge(min_x), pixel_edge(min_y), pixel_edge(max_x), pixel_edge(max_y)};
}
PixRect to_pixels(const WorldRect& r) { return to_pixels(r.min_x, r.min_y, r.max_x, r.max_y); }

Uint8 to_byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

Color multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A button's label that does not fit shrinks, but never below what a player can read at the
// reference size of the canvas.
constexpr float kLegibleFontSize = 16;
// The selection behind a text field's text.
constexpr SDL_Color kSelection{64, 140, 255, 110};

// FNV-1a over the values a frame is drawn from.
struct Signature {
  std::uint64_t h = 1469598103934665603ull;
  void add(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void add(const T& v) {
    add(&v, sizeof v);
  }
  void add(const std::string& t) {
    add(t.size());
    add(t.data(), t.size());
  }
  void add(const PixRect& r) {
    const int v[4] = {r.x0, r.y0, r.x1, r.y1};
    add(v, sizeof v);
  }
};

}  // namespace

struct Painter::Impl {
  SDL_Renderer* renderer;
  PictureCache pictures;
  TextCache texts;
  Stats stats;
  Mesh mesh;  // reused: one build per graphic per frame
  // Signing: the walk only sums up what it would draw, so a still frame can be told from the
  // last one drawn without drawing it.
  bool signing = false;
  Signature sig;
  bool unready = false;  // the signed frame shows a picture still being decoded
  int width = 0, height = 0;
  PixRect screen;

  // Clip state as the renderer has it, to set it only when it changes.
  bool clip_applied = false;
  PixRect clip_rect;

  // The focused field: the text object that shows its text, whether the caret is in the on
  // half of its blink, and when the blink began.
  const Object* field_text = nullptr;
  bool caret_on = false;
  const InputField* caret_field = nullptr;
  std::string caret_field_text;
  double blink_start = 0;
  std::optional<Vec2> pad_pointer;

  // The window's own surface, where SDL's software renderer draws. Blended fills and faded or
  // tinted copies go straight into it through blend::, in SDL's own arithmetic but many pixels
  // at a time. None for another renderer, a texture target (the headless shots, which SDL
  // draws with the same bytes) or a surface format blend:: does not know.
  SDL_Surface* own_target = nullptr;

  Impl(SDL_Renderer* r, bool live) : renderer(r), pictures(r, live), texts(r) {}

  SDL_Surface* find_own_target() const {
    if (!pictures.software() || SDL_GetRenderTarget(renderer)) return nullptr;
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    if (!window) return nullptr;
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer, &sx, &sy);
    SDL_Rect view{0, 0, 0, 0};
    SDL_RenderGetViewport(renderer, &view);
    if (sx != 1 || sy != 1 || view.x != 0 || view.y != 0) return nullptr;
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s || s->w != width || s->h != height || !blend::supports(s->format)) return nullptr;
    return s;
  }

  // What of rect the renderer would draw: inside the screen and the clip in force.
  SDL_Rect drawn_part(const SDL_Rect& r) const {
    SDL_Rect out{0, 0, 0, 0}, bounds{0, 0, width, height};
    if (!SDL_IntersectRect(&r, &bounds, &out)) return {0, 0, 0, 0};
    if (clip_applied) {
      const SDL_Rect c = to_sdl(clip_rect);
      SDL_Rect both{0, 0, 0, 0};
      if (!SDL_IntersectRect(&out, &c, &both)) return {0, 0, 0, 0};
      out = both;
    }
    return out;
  }

  // A blended fill, as SDL_RenderFillRect would make it.
  void blend_fill(const SDL_Rect& d, Color color) {
    if (!own_target) {
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(renderer, to_byte(color.r), to_byte(color.g), to_byte(color.b), to_byte(color.a));
      SDL_RenderFillRect(renderer, &d);
      return;
    }
    const SDL_Rect part = drawn_part(d);
    if (part.w <= 0 || part.h <= 0) return;
    SDL_RenderFlush(renderer);  // what SDL still holds goes first
    blend::fill(own_target, part, to_byte(color.r), to_byte(color.g), to_byte(color.b), to_byte(color.a));
  }

  // A blended pixel-for-pixel copy of src to d whose texture is tinted or faded (its colour and
  // alpha modulation set), as SDL_RenderCopy would make it.
  void blend_copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& d) {
    Uint32 format = 0;
    int access = 0;
    if (own_target && SDL_QueryTexture(texture, &format, &access, nullptr, nullptr) == 0 &&
        format == SDL_PIXELFORMAT_ARGB8888 && access == SDL_TEXTUREACCESS_STREAMING) {
      const SDL_Rect part = drawn_part(d);
      if (part.w <= 0 || part.h <= 0) return;
      const SDL_Rect from{src.x + part.x - d.x, src.y + part.y - d.y, part.w, part.h};
      Uint8 r = 255, g = 255, b = 255, a = 255;
      SDL_GetTextureColorMod(texture, &r, &g, &b);
      SDL_GetTextureAlphaMod(texture, &a);
      void* pixels = nullptr;
      int pitch = 0;
      // A software renderer's streaming texture locks onto its own pixels: they read back as
      // they are (the scaled copies are made the same way).
      if (SDL_LockTexture(texture, &from, &pixels, &pitch) == 0) {
        SDL_RenderFlush(renderer);
        blend::copy(static_cast<const std::uint32_t*>(pixels), pitch, part.w, part.h, own_target, part.x, part.y, r, g,
                    b, a);
        SDL_UnlockTexture(texture);
        return;
      }
    }
    SDL_RenderCopy(renderer, texture, &src, &d);
  }

  SDL_Rect to_sdl(const PixRect& p) const { return {p.x0, height - p.y1, p.x1 - p.x0, p.y1 - p.y0}; }

  void apply_clip(bool on, const PixRect& r) {
    if (on == clip_applied &&
        (!on || (r.x0 == clip_rect.x0 && r.y0 == clip_rect.y0 && r.x1 == clip_rect.x1 && r.y1 == clip_rect.y1)))
      return;
    clip_applied = on;
    clip_rect = r;
    if (on) {
      SDL_Rect s = to_sdl(r);
      SDL_RenderSetClipRect(renderer, &s);
    } else {
      SDL_RenderSetClipRect(renderer, nullptr);
    }
  }

  void update_caret() {
    InputField* f = focused_input_field();
    field_text = nullptr;
    caret_on = false;
    if (!f) {
      caret_field = nullptr;
      return;
    }
    // Typing or a new focus restarts the blink, so the caret shows while the player types.
    if (f != caret_field || f->text() != caret_field_text) {
      caret_field = f;
      caret_field_text = f->text();
      blink_start = time::unscaled_time();
    }
    field_text = f->object().find_child("Text");
    caret_on = std::fmod(time::unscaled_time() - blink_start, 1.0) < 0.5;
  }

  // Drawn over the world: the keyboard's focus ring and a game controller's pointer.
  void overlays() {
    if (Object* o = ui::focused_control()) {
      const PixRect r = to_pixels(ui::visible_rect(*o));
      if (signing)
        sig.add(r);
      else
        draw_focus_ring(r);
    }
    if (pad_pointer) {
      if (signing)
        sig.add(*pad_pointer);
      else
        draw_pad_pointer(*pad_pointer);
    }
  }

  // An amber frame with a dark edge around the focused control, seen on light and dark alike.
  void draw_focus_ring(const PixRect& r) {
    const int t = std::max(3, static_cast<int>(height / 240.0f));
    before_draw(false);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    for (auto [grow, cr, cg, cb] : {std::tuple{2 * t, 20, 26, 32}, std::tuple{t, 255, 179, 0}}) {
      SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(cr), static_cast<Uint8>(cg), static_cast<Uint8>(cb), 255);
      const PixRect o{r.x0 - grow, r.y0 - grow, r.x1 + grow, r.y1 + grow};
      const PixRect sides[4] = {{o.x0, o.y0, o.x1, o.y0 + t},
                                {o.x0, o.y1 - t, o.x1, o.y1},
                                {o.x0, o.y0, o.x0 + t, o.y1},
                                {o.x1 - t, o.y0, o.x1, o.y1}};
      SDL_Rect rects[4];
      for (int i = 0; i < 4; ++i) rects[i] = to_sdl(sides[i]);
      SDL_RenderFillRects(renderer, rects, 4);
    }
  }

  // A white ring inside a dark one, centred on the pointer (world pixels, y up).
  void draw_pad_pointer(Vec2 at) {
    const float radius = std::max(6.0f, height * 0.014f);
    const float cx = at.x, cy = static_cast<float>(height) - at.y;
    before_draw(false);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    for (auto [rr, g, b, inner, outer] :
         {std::tuple{20, 26, 32, radius * 0.55f, radius * 1.15f}, std::tuple{255, 255, 255, radius * 0.7f, radius}}) {
      SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(rr), static_cast<Uint8>(g), static_cast<Uint8>(b), 255);
      for (int y = static_cast<int>(-outer); y <= static_cast<int>(outer); ++y) {
        const float yy = static_cast<float>(y);
        const float xo = std::sqrt(std::max(0.0f, outer * outer - yy * yy));
        const float xi = std::abs(yy) < inner ? std::sqrt(inner * inner - yy * yy) : 0.0f;
        SDL_FRect left{cx - xo, cy + yy, xo - xi, 1}, right{cx + xi, cy + yy, xo - xi, 1};
        SDL_RenderFillRectF(renderer, &left);
        SDL_RenderFillRectF(renderer, &right);
      }
    }
  }

  // What the walk needs to know of an object's components, found once per shape of the
  // tree instead of by casts on every frame.
  struct Drawn {
    const Graphic* graphic;
    const Text* text;    // when the graphic is a text
    const Image* image;  // when it is an image
  };
  struct Kinds {
    bool mask = false;
    bool field = false;  // a text field: its text stays inside it
    const Selectable* selectable = nullptr;
    std::vector<Drawn> graphics;
  };
  std::uint64_t kinds_version = ~std::uint64_t{0};
  std::unordered_map<const Object*, Kinds> kinds;

  const Kinds& kinds_of(const Object& o) {
    const std::uint64_t v = World::get().tree_version();
    if (v != kinds_version) {
      kinds.clear();
      kinds_version = v;
    }
    auto [it, fresh] = kinds.try_emplace(&o);
    if (fresh) {
      Kinds& k = it->second;
      k.mask = o.get<Mask>() != nullptr;
      k.field = o.get<InputField>() != nullptr;
      k.selectable = o.get<Selectable>();
      for (const auto& c : o.components())
        if (const auto* g = dynamic_cast<const Graphic*>(c.get()))
          k.graphics.push_back({g, dynamic_cast<const Text*>(g), dynamic_cast<const Image*>(g)});
    }
    return it->second;
  }

  // fclip: the masks' own rectangle (world units) beside its pixels; a chip edge lies on it.
  void walk(const Object& o, float alpha, bool clipped, PixRect clip, WorldRect fclip) {
    if (!o.active_self() || o.destroy_pending()) return;
    alpha *= o.group_alpha;
    if (alpha <= 0) return;
    const Kinds& k = kinds_of(o);
    // A text field clips its text as a mask does: a long message never spills over the buttons.
    if (k.mask || k.field) {
      const WorldRect wr = o.world_rect();
      PixRect r = to_pixels(wr);
      clip = clipped ? clip.intersect(r) : r;
      fclip = clipped ? fclip.intersect(wr) : wr;
      clipped = true;
      if (clip.empty()) return;
    }
    const PixRect visible = clipped ? clip.intersect(screen) : screen;
    if (!visible.empty()) {
      const Selectable* sel = k.selectable;
      for (const Drawn& d : k.graphics) {
        const Graphic* g = d.graphic;
        if (!g->enabled) continue;
        mesh.clear();
        g->build_mesh(mesh);
        if (mesh.empty()) continue;
        Color tint = sel ? sel->visual_tint() : Color{};
        tint.a *= alpha;
        if (signing) {
          sig.add(clipped);
          sig.add(clip);
        } else {
          apply_clip(clipped, clip);
        }
        if (d.text)
          draw_text(o, *d.text, tint, visible);
        else
          draw_quads(o, d.image, tint, visible, clipped ? &fclip : nullptr);
      }
    }
    for (const auto& child : o.children()) walk(*child, alpha, clipped, clip, fclip);
  }

  // The part of a picture that its masks show, in whole picture pixels: a mask edge that falls
  // on a pixel boundary of the picture is the edge of a chip, and the scaling of the chip may
  // not blend in the pixels beyond it. Other edges leave the picture whole.
  static SDL_Rect held_part(const WorldRect* fclip, Vec3 wp, Vec3 ws, float w, float h, int pw, int ph) {
    SDL_Rect all{0, 0, pw, ph};
    if (!fclip || ws.x == 0 || ws.y == 0) return all;
    double x0 = (fclip->min_x - wp.x) / ws.x, x1 = (fclip->max_x - wp.x) / ws.x;
    double y0 = (fclip->min_y - wp.y) / ws.y, y1 = (fclip->max_y - wp.y) / ws.y;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    // Picture pixels from the left and from the top.
    const double u0 = (x0 + w * 0.5) / w * pw, u1 = (x1 + w * 0.5) / w * pw;
    const double v0 = (h * 0.5 - y1) / h * ph, v1 = (h * 0.5 - y0) / h * ph;
    auto boundary = [](double v, int lo, int hi, int otherwise) {
      const double r = std::round(v);
      return r > lo && r < hi && std::fabs(v - r) < 0.02 ? static_cast<int>(r) : otherwise;
    };
    const int l = boundary(u0, 0, pw, 0), r = boundary(u1, 0, pw, pw);
    const int t = boundary(v0, 0, ph, 0), b = boundary(v1, 0, ph, ph);
    if (r <= l || b <= t) return all;
    return {l, t, r - l, b - t};
  }

  void draw_quads(const Object& o, const Image* image, Color tint, const PixRect& visible, const WorldRect* fclip) {
    const Vec3 wp = o.world_position();
    const Vec3 ws = o.world_scale();
    const float w = o.size.x, h = o.size.y;
    const float hw = w * 0.5f, hh = h * 0.5f;
    for (std::size_t q = 0; q + 3 < mesh.vertices.size(); q += 4) {
      float lx0 = mesh.vertices[q].position.x, lx1 = lx0, ly0 = mesh.vertices[q].position.y, ly1 = ly0;
      for (std::size_t k = q + 1; k < q + 4; ++k) {
        lx0 = std::min(lx0, mesh.vertices[k].position.x);
        lx1 = std::max(lx1, mesh.vertices[k].position.x);
        ly0 = std::min(ly0, mesh.vertices[k].position.y);
        ly1 = std::max(ly1, mesh.vertices[k].position.y);
      }
      const Color color = multiply(mesh.vertices[q].color, tint);
      if (color.a <= 0) continue;
      PixRect quad = world_pixels(wp, ws, lx0, ly0, lx1, ly1);
      if (quad.intersect(visible).empty()) continue;  // nothing shows: decode nothing
      if (signing) {
        const float geometry[] = {wp.x, wp.y, ws.x, ws.y, w, h, lx0, ly0, lx1, ly1};
        sig.add(geometry, sizeof geometry);
        sig.add(visible);
        sig.add(color);
        const bool has_picture = image && image->picture;
        sig.add(has_picture);
        if (!has_picture) continue;
        sig.add(image->picture->file);
        // Whether what the frame needs of the picture is there: decoded, and its scaled copies
        // made. A live painter asks its workers for what is not, and the frame waits.
        if (!pictures.on_workers() || image->picture->file.empty() || w <= 0 || h <= 0) continue;
        if (!pictures.ready(image->picture->file)) {
          unready = true;
          continue;
        }
      }

      PictureTextures* pic = nullptr;
      SDL_Rect part{0, 0, 0, 0};
      if (image && image->picture && !image->picture->file.empty() && w > 0 && h > 0) {
        pic = &pictures.get(image->picture->file);
        if (pic->failed || pic->tiles.empty()) pic = nullptr;
      }
      if (pic) {
        part = held_part(fclip, wp, ws, w, h, pic->width, pic->height);
        // A picture made by parts: what the mask holds of it must be decoded (a live window waits).
        if (!pictures.tiles_ready(*pic, part) && signing) {
          unready = true;
          continue;
        }
        if (pic->failed) pic = nullptr;
      }
      const bool opaque_color = to_byte(color.a) == 255;
      if (!pic && signing) continue;
      if (!pic) {
        before_draw(opaque_color && covers_screen(quad.intersect(visible)));
        SDL_Rect d = to_sdl(quad);
        if (!opaque_color) {
          blend_fill(d, color);
          continue;
        }
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, to_byte(color.r), to_byte(color.g), to_byte(color.b), to_byte(color.a));
        SDL_RenderFillRect(renderer, &d);
        continue;
      }
      // The picture spans the whole rect; each tile covers its share of it.
      const float pw = static_cast<float>(pic->width), ph = static_cast<float>(pic->height);
      const bool flip_x = ws.x < 0, flip_y = ws.y < 0;
      for (Tile& t : pic->tiles) {
        // The held part within this tile; a tile outside it is masked away.
        SDL_Rect hold{std::max(part.x, t.x) - t.x, std::max(part.y, t.y) - t.y, 0, 0};
        hold.w = std::min(part.x + part.w, t.x + t.w) - t.x - hold.x;
        hold.h = std::min(part.y + part.h, t.y + t.h) - t.y - hold.y;
        if (hold.w <= 0 || hold.h <= 0) continue;
        float tx0 = -hw + static_cast<float>(t.x) / pw * w, tx1 = -hw + static_cast<float>(t.x + t.w) / pw * w;
        float ty1 = hh - static_cast<float>(t.y) / ph * h, ty0 = hh - static_cast<float>(t.y + t.h) / ph * h;
        float ix0 = std::max(tx0, lx0), ix1 = std::min(tx1, lx1);
        float iy0 = std::max(ty0, ly0), iy1 = std::min(ty1, ly1);
        if (ix1 <= ix0 || iy1 <= iy0) continue;
        PixRect dest = world_pixels(wp, ws, ix0, iy0, ix1, iy1);
        if (dest.empty() || dest.intersect(visible).empty()) continue;
        const PixRect full = world_pixels(wp, ws, tx0, ty0, tx1, ty1);
        if (signing) {
          if (!pictures.copy_ready(*pic, t, full.x1 - full.x0, full.y1 - full.y0, hold, screen_area())) unready = true;
          continue;
        }
        PictureCache::Use use =
            pictures.texture_for(*pic, t, full.x1 - full.x0, full.y1 - full.y0, hold, screen_area());
        if (!use.texture) continue;
        SDL_Rect src;
        if (!use.exact && (hold.w != t.w || hold.h != t.h)) {
          // Scaled by SDL: the source is cut to the held part, and the destination with it.
          ix0 = std::max(ix0, -hw + static_cast<float>(t.x + hold.x) / pw * w);
          ix1 = std::min(ix1, -hw + static_cast<float>(t.x + hold.x + hold.w) / pw * w);
          iy1 = std::min(iy1, hh - static_cast<float>(t.y + hold.y) / ph * h);
          iy0 = std::max(iy0, hh - static_cast<float>(t.y + hold.y + hold.h) / ph * h);
          if (ix1 <= ix0 || iy1 <= iy0) continue;
          dest = world_pixels(wp, ws, ix0, iy0, ix1, iy1);
          if (dest.empty() || dest.intersect(visible).empty()) continue;
        }
        if (use.exact) {
          // Pixel for pixel: the source is where this piece lies within the whole tile on screen.
          src = {flip_x ? full.x1 - dest.x1 : dest.x0 - full.x0, flip_y ? dest.y0 - full.y0 : full.y1 - dest.y1,
                 dest.x1 - dest.x0, dest.y1 - dest.y0};
        } else {
          src.x = static_cast<int>(std::lround((ix0 + hw) / w * pw)) - t.x;
          src.y = static_cast<int>(std::lround((hh - iy1) / h * ph)) - t.y;
          src.w = static_cast<int>(std::lround((ix1 + hw) / w * pw)) - t.x - src.x;
          src.h = static_cast<int>(std::lround((hh - iy0) / h * ph)) - t.y - src.y;
        }
        if (src.w <= 0 || src.h <= 0) continue;
        // SDL's software renderer scales a copy that reaches past the screen through a
        // scratch surface of the whole destination (hundreds of MiB in a close zoom), so
        // only the part that shows is handed over, with the source to match.
        if (!clip_to(dest, src, visible, flip_x, flip_y, use.exact)) continue;
        if (use.exact && !within_part(dest, src, use.origin, flip_x, flip_y)) continue;
        before_draw(t.opaque && opaque_color && covers_screen(dest));
        SDL_SetTextureBlendMode(use.texture, t.opaque && opaque_color ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(use.texture, to_byte(color.r), to_byte(color.g), to_byte(color.b));
        SDL_SetTextureAlphaMod(use.texture, to_byte(color.a));
        SDL_Rect d = to_sdl(dest);
        int flip = (flip_x ? SDL_FLIP_HORIZONTAL : 0) | (flip_y ? SDL_FLIP_VERTICAL : 0);
        if (use.exact && !flip && use.coverage)
          copy_by_squares(
              use.texture, src, d, *use.coverage,
              opaque_color && to_byte(color.r) == 255 && to_byte(color.g) == 255 && to_byte(color.b) == 255);
        else if (flip)
          SDL_RenderCopyEx(renderer, use.texture, &src, &d, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        else
          SDL_RenderCopy(renderer, use.texture, &src, &d);
      }
    }
  }

  // A pixel-for-pixel copy of a texture with transparent pixels, a run of squares of one
  // coverage at a time along each row of squares: the clear ones are not drawn (blending them
  // leaves the screen as it is) and, when the texture is not tinted or faded, the solid ones
  // are copied without blending (which gives what blending them gives).
  void copy_by_squares(SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& d, const Coverage& c, bool plain) {
    constexpr int side = Coverage::kSide;
    const int c0 = src.x / side, c1 = std::min(c.cols - 1, (src.x + src.w - 1) / side);
    const int r0 = src.y / side, r1 = std::min(c.rows - 1, (src.y + src.h - 1) / side);
    for (int row = r0; row <= r1; ++row) {
      const int y0 = std::max(src.y, row * side), y1 = std::min(src.y + src.h, (row + 1) * side);
      for (int col = c0; col <= c1;) {
        const Coverage::Kind kind = c.at(col, row);
        int end = col + 1;
        while (end <= c1 && c.at(end, row) == kind) ++end;
        if (kind != Coverage::kClear) {
          const int x0 = std::max(src.x, col * side), x1 = std::min(src.x + src.w, end * side);
          const SDL_Rect s{x0, y0, x1 - x0, y1 - y0}, to{d.x + x0 - src.x, d.y + y0 - src.y, x1 - x0, y1 - y0};
          const bool solid = plain && kind == Coverage::kSolid;
          if (!plain) {
            blend_copy(texture, s, to);
          } else {
            if (solid) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(renderer, texture, &s, &to);
            if (solid) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
          }
        }
        col = end;
      }
    }
  }

  // Cuts dest down to what shows of it, and src with it. A 1:1 copy is cut pixel for pixel.
  // A scaled one keeps SDL's scale: the source is cut at whole pixels (one more on each cut
  // side where that stays on the screen, so the filter still sees the neighbours it would
  // have), and the destination follows the source; what then reaches outside `visible` is
  // cut by the clip rectangle. At a screen edge that falls inside a source pixel, the copy
  // reaches past it by less than that one pixel.
  bool clip_to(PixRect& dest, SDL_Rect& src, const PixRect& visible, bool flip_x, bool flip_y, bool exact) const {
    const PixRect shown = dest.intersect(visible);
    if (shown.empty()) return false;
    if (shown.x0 == dest.x0 && shown.x1 == dest.x1 && shown.y0 == dest.y0 && shown.y1 == dest.y1) return true;
    // Per axis: dest [d0, d1) shows [v0, v1); the source [s0, s0 + n) runs the same way
    // (reversed when flipped). Screen y grows upward while source rows grow downward.
    auto axis = [](int& d0, int& d1, int v0, int v1, int& s0, int& n, bool reversed, bool exact, int lim0, int lim1) {
      if (v0 == d0 && v1 == d1) return;
      if (exact) {
        const int cut_lo = v0 - d0, cut_hi = d1 - v1;
        s0 += reversed ? cut_hi : cut_lo;
        n = v1 - v0;
        d0 = v0;
        d1 = v1;
        return;
      }
      const double per = static_cast<double>(n) / (d1 - d0);  // source pixels per screen pixel
      // Source offsets (from the low screen edge) of the shown part, widened to whole pixels.
      auto src_at = [&](int d) { return (d - d0) * per; };
      int a = static_cast<int>(std::floor(src_at(v0) + 1e-9)), b = static_cast<int>(std::ceil(src_at(v1) - 1e-9));
      auto dest_at = [&](int k) { return d0 + static_cast<int>(std::lround(k / per)); };
      // One pixel more where that stays on the screen.
      if (v0 > d0 && a > 0 && dest_at(a - 1) >= lim0) --a;
      if (v1 < d1 && b < n && dest_at(b + 1) <= lim1) ++b;
      const int nd0 = v0 > d0 ? dest_at(a) : d0, nd1 = v1 < d1 ? dest_at(b) : d1;
      s0 += reversed ? n - b : a;
      n = b - a;
      d0 = nd0;
      d1 = nd1;
    };
    int sx = src.x, sw = src.w, sy = src.y, sh = src.h;
    axis(dest.x0, dest.x1, shown.x0, shown.x1, sx, sw, flip_x, exact, 0, width);
    // Screen y up, rows down: an unflipped picture runs reversed along screen y.
    axis(dest.y0, dest.y1, shown.y0, shown.y1, sy, sh, !flip_y, exact, 0, height);
    src = {sx, sy, sw, sh};
    return !dest.empty() && sw > 0 && sh > 0;
  }

  // A pixel-for-pixel source in the whole scaled tile, moved into the part of it the copy holds
  // (and cut to it, the destination with it, should the rounding of the screen reach past it).
  static bool within_part(PixRect& dest, SDL_Rect& src, const SDL_Rect& part, bool flip_x, bool flip_y) {
    auto axis = [](int& s0, int& n, int p0, int pn, int& d_lo, int& d_hi, bool reversed) {
      const int cut_lo = std::max(0, p0 - s0), cut_hi = std::max(0, s0 + n - (p0 + pn));
      d_lo += reversed ? cut_hi : cut_lo;
      d_hi -= reversed ? cut_lo : cut_hi;
      s0 = s0 + cut_lo - p0;
      n -= cut_lo + cut_hi;
    };
    axis(src.x, src.w, part.x, part.w, dest.x0, dest.x1, flip_x);
    // Screen y up, rows down: an unflipped picture runs reversed along screen y.
    axis(src.y, src.h, part.y, part.h, dest.y0, dest.y1, !flip_y);
    return src.w > 0 && src.h > 0 && !dest.empty();
  }

  // The screen is cleared before the first thing drawn, unless that covers all of it with
  // opaque pixels (a full-screen background): clearing under it would only cost time.
  bool clear_pending = false;
  void before_draw(bool covers_opaque) {
    if (!clear_pending) return;
    clear_pending = false;
    if (covers_opaque) return;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);  // the whole target, whatever the clip
  }
  bool covers_screen(const PixRect& r) const { return r.x0 <= 0 && r.y0 <= 0 && r.x1 >= width && r.y1 >= height; }

  long screen_area() const { return static_cast<long>(width) * height; }

  // A local rectangle of an object (centre-relative, canvas units) on the screen.
  static PixRect world_pixels(Vec3 wp, Vec3 ws, float lx0, float ly0, float lx1, float ly1) {
    float x0 = wp.x + ws.x * lx0, x1 = wp.x + ws.x * lx1;
    float y0 = wp.y + ws.y * ly0, y1 = wp.y + ws.y * ly1;
    return to_pixels(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
  }

  void draw_text(const Object& o, const Text& t, Color tint, const PixRect& visible) {
    const bool in_field = field_text == &o && caret_field;
    const bool caret = in_field && caret_on;
    const std::size_t sel_from = in_field ? std::min(caret_field->anchor(), caret_field->caret()) : 0;
    const std::size_t sel_to =
        in_field ? std::min(std::max(caret_field->anchor(), caret_field->caret()), t.text.size()) : 0;
    const bool selection = sel_from < sel_to;
    if (t.text.empty() && !caret) return;
    const Color color = multiply(mesh.vertices.front().color, tint);
    if (color.a <= 0) return;
    const float scale = std::fabs(o.world_scale().y);
    int px = static_cast<int>(std::lround(t.font_size * scale));
    if (px < 1) return;
    const PixRect r = to_pixels(o.world_rect());
    const int rw = std::max(1, r.x1 - r.x0), rh = r.y1 - r.y0;
    const HAlign align = t.align == Text::Align::kLeft    ? HAlign::kLeft
                         : t.align == Text::Align::kRight ? HAlign::kRight
                                                          : HAlign::kCenter;
    px = std::min(px, 1024);
    // A control's label (a button's, a toggle's) that does not fit shrinks to fit.
    if (const Object* p = o.parent(); p && kinds_of(*p).selectable && !kinds_of(*p).field) {
      const int floor_px = static_cast<int>(std::lround(std::min(t.font_size, kLegibleFontSize) * scale));
      px = texts.fitting_size(t.text, px, floor_px, rw, rh);
    }
    if (signing) {
      sig.add(t.text);
      sig.add(px);
      sig.add(r);
      sig.add(visible);
      sig.add(color);
      sig.add(t.align);
      sig.add(t.valign);
      sig.add(caret);
      sig.add(caret ? static_cast<long>(caret_field->caret()) : -1L);
      sig.add(selection ? static_cast<long>(sel_from) : -1L);
      sig.add(selection ? static_cast<long>(sel_to) : -1L);
      return;
    }
    const TextBlock* b = texts.get(t.text, px, rw, align);
    if (!b) return;
    int left = align == HAlign::kLeft ? r.x0 : align == HAlign::kRight ? r.x1 - b->width : r.x0 + (rw - b->width) / 2;
    int top = t.valign == Text::VAlign::kTop      ? r.y1
              : t.valign == Text::VAlign::kBottom ? r.y0 + b->height
                                                  : r.y1 - (rh - b->height) / 2;
    // A field's text taller than the field scrolls to its end, where the typing goes on.
    if (b->height > rh && o.parent() && kinds_of(*o.parent()).field) top = r.y0 + b->height;
    if (selection) draw_selection(*b, t.text, sel_from, sel_to, left, top);
    PixRect block{left, top - b->height, left + b->width, top};
    if (b->texture && !block.intersect(visible).empty()) {
      before_draw(false);
      SDL_SetTextureColorMod(b->texture, to_byte(color.r), to_byte(color.g), to_byte(color.b));
      SDL_SetTextureAlphaMod(b->texture, to_byte(color.a));
      SDL_Rect d = to_sdl(block);
      SDL_RenderCopy(renderer, b->texture, nullptr, &d);
    }
    if (caret) {
      const TextCache::Place at = texts.place_of(*b, t.text, std::min(caret_field->caret(), t.text.size()));
      const int line_top = top - static_cast<int>(at.line) * b->line_skip;
      const int cw = std::max(1, px / 14);
      before_draw(false);
      SDL_Rect d{left + at.x, height - line_top, cw, b->font_height};
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(renderer, to_byte(color.r), to_byte(color.g), to_byte(color.b), to_byte(color.a));
      SDL_RenderFillRect(renderer, &d);
    }
  }

  // The selected bytes [from, to) of a field's text, one band per line they cover, behind the
  // text; the block's top left corner is at (left, top).
  void draw_selection(const TextBlock& b, const std::string& text, std::size_t from, std::size_t to, int left,
                      int top) {
    const TextCache::Place p0 = texts.place_of(b, text, from), p1 = texts.place_of(b, text, to);
    before_draw(false);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, kSelection.r, kSelection.g, kSelection.b, kSelection.a);
    for (std::size_t line = p0.line; line <= p1.line; ++line) {
      const int x0 = line == p0.line ? p0.x : b.line_x(line);
      // A band that runs on to the next line takes in the space or break it ended at.
      int x1 = line == p1.line ? p1.x : b.line_x(line) + b.line_widths[line] + std::max(2, b.px / 4);
      if (x1 <= x0) x1 = x0 + 1;
      const int line_top = top - static_cast<int>(line) * b.line_skip;
      SDL_Rect d{left + x0, height - line_top, x1 - x0, b.line_skip};
      SDL_RenderFillRect(renderer, &d);
    }
  }
};

Painter::Painter(SDL_Renderer* renderer, bool live) : impl_(std::make_unique<Impl>(renderer, live)) {
  // What the decoded pictures hold, for the state dump.
  dump::add_provider("pictures", [this] {
    const PictureCache& c = impl_->pictures;
    auto mib = [](long bytes) { return std::round(bytes / 1048576.0 * 10) / 10; };
    return nlohmann::json{{"kept", c.pictures_kept()},      {"mib", mib(c.bytes())},
                          {"peakMib", mib(c.peak_bytes())}, {"budgetMib", mib(c.budget_bytes())},
                          {"decoded", c.decoded},           {"evicted", c.evicted}};
  });
}
Painter::~Painter() { dump::remove_provider("pictures"); }

std::uint64_t Painter::signature(const World& world, int width, int height) {
  Impl& m = *impl_;
  m.width = width;
  m.height = height;
  m.screen = {0, 0, width, height};
  m.signing = true;
  m.sig = {};
  m.unready = false;
  m.pictures.begin_frame();
  m.sig.add(width);
  m.sig.add(height);
  m.update_caret();
  for (const auto& root : world.roots()) m.walk(*root, 1.0f, false, {}, {});
  m.overlays();
  m.signing = false;
  return m.sig.h;
}

void Painter::draw(const World& world, int width, int height) {
  Impl& m = *impl_;
  m.width = width;
  m.height = height;
  m.screen = {0, 0, width, height};
  m.clip_applied = true;  // force the reset below
  m.apply_clip(false, {});
  m.own_target = m.find_own_target();
  m.clear_pending = true;
  m.update_caret();
  for (const auto& root : world.roots()) m.walk(*root, 1.0f, false, {}, {});
  m.apply_clip(false, {});
  m.overlays();
  m.before_draw(false);  // nothing drawn at all: still a cleared screen
  m.texts.end_frame();
  m.pictures.end_frame();
  m.stats.pictures_decoded = m.pictures.decoded;
  m.stats.tiles_created = m.pictures.tiles_created;
  m.stats.decode_seconds = m.pictures.decode_seconds;
  m.stats.bytes = m.pictures.bytes();
  m.stats.evicted = m.pictures.evicted;
  ++m.stats.frames;
}

const Stats& Painter::stats() const { return impl_->stats; }
bool Painter::ready() const { return !impl_->unready; }
void Painter::wait_for_workers() { impl_->pictures.wait_for_workers(); }

void Painter::set_pad_pointer(std::optional<Vec2> at) { impl_->pad_pointer = at; }

bool save_png(SDL_Renderer* renderer, int width, int height, const std::string& path, std::string* error) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
  if (!s) {
    if (error) *error = SDL_GetError();
    return false;
  }
  SDL_Rect all{0, 0, width, height};
  bool ok = SDL_RenderReadPixels(renderer, &all, SDL_PIXELFORMAT_RGB24, s->pixels, s->pitch) == 0;
  if (!ok && error) *error = std::string("cannot read the frame: ") + SDL_GetError();
  if (ok && IMG_SavePNG(s, path.c_str()) != 0) {
    ok = false;
    if (error) *error = std::string("cannot write the PNG: ") + IMG_GetError();
  }
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace engine::draw
