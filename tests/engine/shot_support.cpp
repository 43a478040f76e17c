/*
 * Loads an image into 32-bit ARGB, so that each pixel reads as one Uint32, and writes PNGs in the
 * same format from callbacks. A failed load or conversion leaves the surface null; ok() reports
 * that, and the size and pixel readers may be called only when it is true. Reading counts y up
 * from the bottom row, while writing counts it down from the top.
 */
#include "shot_support.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace testing_support {

int distance(Rgb a, Rgb b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

Rgb to_rgb(engine::Color c) {
  // Clamping first makes out-of-range channels saturate; 0.5 becomes 127.5 and rounds to 128.
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {byte(c.r), byte(c.g), byte(c.b)};
}

std::string to_string(Rgb c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

Shot::Shot(const std::string& path) {
  if (SDL_Surface* raw = IMG_Load(path.c_str())) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (argb) surface_.reset(argb, SDL_FreeSurface);
  }
}

Rgb Shot::at(int x, int y) const {
  // No real pixel has negative channels, so a read outside the picture never equals one.
  if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {-1, -1, -1};
  // Rows are stored top first: with a height of 300, y = 0 reads row 299. The pitch counts bytes,
  // so the step is made before the cast to pixels.
  const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface_->pixels) +
                                                    (surface_->h - 1 - y) * surface_->pitch);
  Uint32 p = row[x];
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

// A plain cast would turn -0.5 into 0, a pixel inside the picture; floor gives -1.
Rgb Shot::at(engine::Vec2 p) const { return at(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y))); }

bool write_png(const std::string& path, int width, int height, const std::function<Rgb(int, int)>& colour,
               const std::function<int(int, int)>& alpha) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < width; ++x) {
      Rgb c = colour(x, y);
      const Uint32 a = alpha ? Uint32(alpha(x, y)) : 0xFFu;
      // Nothing is masked here, so callbacks must return 0 to 255 or a channel spills into its
      // neighbours.
      row[x] = (a << 24) | (Uint32(c.r) << 16) | (Uint32(c.g) << 8) | Uint32(c.b);
    }
  }
  bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace testing_support
