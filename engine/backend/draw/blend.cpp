#include "engine/backend/draw/blend.hpp"

namespace engine::draw::blend {
namespace {

// v / 255, exact for every v up to 255 * 255, without a division.
inline std::uint32_t div255(std::uint32_t v) { return (v + 1 + (v >> 8)) >> 8; }

inline std::uint32_t* row(SDL_Surface* s, int y) {
  return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + static_cast<long>(y) * s->pitch);
}

}  // namespace

bool supports(const SDL_PixelFormat* f) {
  return f && f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u && f->Bmask == 0x000000FFu &&
         (f->Amask == 0 || f->Amask == 0xFF000000u);
}

void fill(SDL_Surface* dst, const SDL_Rect& rect, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  const std::uint32_t inva = 255u - a;
  // SDL premultiplies the colour, then keeps inva/255 of what is there.
  const std::uint32_t pr = r * a / 255u, pg = g * a / 255u, pb = b * a / 255u;
  const bool alpha = dst->format->Amask != 0;
  // Plain copies of the bounds: the pixels written could otherwise alias them, and the loop
  // would not run on many pixels at once.
  const int x0 = rect.x, y0 = rect.y, w = rect.w, h = rect.h;
  for (int y = y0; y < y0 + h; ++y) {
    std::uint32_t* p = row(dst, y) + x0;
    for (int i = 0; i < w; ++i) {
      const std::uint32_t d = p[i];
      const std::uint32_t dr = div255(inva * ((d >> 16) & 0xFF)) + pr;
      const std::uint32_t dg = div255(inva * ((d >> 8) & 0xFF)) + pg;
      const std::uint32_t db = div255(inva * (d & 0xFF)) + pb;
      const std::uint32_t da = alpha ? div255(inva * (d >> 24)) + a : 0;  // an RGB888 surface's spare byte is 0
      p[i] = (da << 24) | (dr << 16) | (dg << 8) | db;
    }
  }
}

void copy(const std::uint32_t* src, int src_pitch, int w, int h, SDL_Surface* dst, int x, int y, std::uint8_t mr,
          std::uint8_t mg, std::uint8_t mb, std::uint8_t ma) {
  const bool alpha = dst->format->Amask != 0;
  for (int j = 0; j < h; ++j) {
    const std::uint32_t* s = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(src) +
                                                                    static_cast<long>(j) * src_pitch);
    std::uint32_t* p = row(dst, y + j) + x;
    for (int i = 0; i < w; ++i) {
      const std::uint32_t sp = s[i], d = p[i];
      // Modulated, then premultiplied by the modulated alpha (a no-op at 255), as SDL does.
      const std::uint32_t sa = div255((sp >> 24) * ma);
      const std::uint32_t sr = div255(div255(((sp >> 16) & 0xFF) * mr) * sa);
      const std::uint32_t sg = div255(div255(((sp >> 8) & 0xFF) * mg) * sa);
      const std::uint32_t sb = div255(div255((sp & 0xFF) * mb) * sa);
      const std::uint32_t inva = 255u - sa;
      const std::uint32_t dr = sr + div255(inva * ((d >> 16) & 0xFF));
      const std::uint32_t dg = sg + div255(inva * ((d >> 8) & 0xFF));
      const std::uint32_t db = sb + div255(inva * (d & 0xFF));
      const std::uint32_t da = alpha ? sa + div255(inva * (d >> 24)) : 0;
      p[i] = (da << 24) | (dr << 16) | (dg << 8) | db;
    }
  }
}

}  // namespace engine::draw::blend
