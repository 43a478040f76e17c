// Picture loading on any bytes: the header check first, as the painter does, then the decoder
// for what the check lets through. Where a picture can also be decoded by parts (large pictures
// are), the parts must show exactly what the whole decode shows.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/backend/draw/picture_rows.hpp"

#include "engine/res/media_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    return true;
  }();
  (void)ready;
  if (!engine::res::picture_refusal(std::string_view(reinterpret_cast<const char*>(data), size)).empty()) return 0;
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  SDL_Surface* whole = IMG_Load_RW(rw, 1);
  if (!whole) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Small pictures only: the comparison is for the decoder's rows, not for its memory.
  if (engine::draw::decodes_by_parts(bytes) && static_cast<long>(whole->w) * whole->h <= (1L << 20)) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(whole, SDL_PIXELFORMAT_ARGB8888, 0);
    // The whole picture, and a part whose place the input's last bytes choose.
    const int w = whole->w, h = whole->h;
    const int px = data[size - 1] % w, py = data[size - 2] % h;  // a PNG is longer than 2 bytes
    const std::vector<SDL_Rect> rects{{0, 0, w, h}, {px, py, (w - px + 1) / 2, (h - py + 1) / 2}};
    engine::draw::PartPixels parts = engine::draw::decode_parts(bytes, rects);
    for (std::size_t i = 0; argb && i < parts.parts.size(); ++i) {
      const SDL_Rect& r = rects[i];
      const SDL_Surface* part = parts.parts[i].get();
      for (int y = 0; y < r.h; ++y)
        if (std::memcmp(static_cast<const char*>(part->pixels) + static_cast<std::size_t>(y) * part->pitch,
                        static_cast<const char*>(argb->pixels) + static_cast<std::size_t>(r.y + y) * argb->pitch +
                            static_cast<std::size_t>(r.x) * 4,
                        static_cast<std::size_t>(r.w) * 4) != 0)
          std::abort();  // a part that differs from the whole picture
    }
    SDL_FreeSurface(argb);
  }
  SDL_FreeSurface(whole);
  return 0;
}
