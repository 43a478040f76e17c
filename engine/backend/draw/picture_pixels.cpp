/*
 * Turns one picture asset into packed ARGB pixels: the file is read under a size limit, checked,
 * decoded by SDL_image, converted to one format and copied out. A failure at any of these steps
 * gives nullopt without a reason.
 */
#include "engine/backend/draw/picture_pixels.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/backend/asset_rw.hpp"
#include "engine/platform/platform.hpp"
#include "engine/res/media_check.hpp"

namespace engine::draw {

std::optional<Pixels> read_pixels(const std::string& file) {
  const auto bytes = platform::current().read_asset(file, res::kMaxPictureBytes, nullptr);
  if (!bytes || !res::picture_refusal(*bytes).empty()) return std::nullopt;
  SDL_Surface* loaded = IMG_Load_RW(backend::bytes_rw(*bytes), 1);
  if (!loaded) return std::nullopt;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!argb) return std::nullopt;
  Pixels p;
  p.width = argb->w;
  p.height = argb->h;
  p.argb.resize(static_cast<std::size_t>(p.width) * p.height);
  // A surface row may be padded, so pitch can exceed width * 4; copying row by row leaves the
  // padding out.
  SDL_LockSurface(argb);
  for (int y = 0; y < p.height; ++y)
    std::memcpy(&p.argb[static_cast<std::size_t>(y) * p.width],
                static_cast<const char*>(argb->pixels) + y * argb->pitch, static_cast<std::size_t>(p.width) * 4);
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return p;
}

}  // namespace engine::draw
