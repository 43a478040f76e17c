// Picture loading on any bytes: the header check first, as the painter does, then the decoder
// for what the check lets through.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <string_view>

#include "engine/res/media_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    return true;
  }();
  (void)ready;
  if (!engine::res::picture_refusal(std::string_view(reinterpret_cast<const char*>(data), size)).empty()) return 0;
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (SDL_Surface* s = IMG_Load_RW(rw, 1)) SDL_FreeSurface(s);
  return 0;
}
