// Sound loading on any bytes: the format check first, then SDL_mixer's loader (on the dummy
// audio driver) for what the check lets through.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/res/media_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_AUDIO) != 0) return false;
    return Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
  }();
  if (!engine::res::sound_refusal(std::string_view(reinterpret_cast<const char*>(data), size)).empty()) return 0;
  if (!ready) return 0;
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (Mix_Chunk* c = Mix_LoadWAV_RW(rw, 1)) Mix_FreeChunk(c);
  return 0;
}
