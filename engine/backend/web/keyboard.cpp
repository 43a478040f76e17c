#include "engine/backend/web/keyboard.hpp"

#include <SDL.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstring>

namespace engine::backend::web {

void show_keyboard(bool shown) {
  EM_ASM(
      {
        if (Module.escapeShowKeyboard) Module.escapeShowKeyboard($0 != 0);
      },
      shown ? 1 : 0);
}

}  // namespace engine::backend::web

// Called by the page's JavaScript.
extern "C" {

// Text typed on an on-screen keyboard, which reaches the page's field and not SDL's key events.
EMSCRIPTEN_KEEPALIVE void escape_web_text(const char* utf8) {
  if (!utf8) return;
  // SDL's text events carry at most 31 bytes; longer input goes in pieces, split at characters.
  const std::size_t len = std::strlen(utf8);
  for (std::size_t at = 0; at < len;) {
    std::size_t n = std::min<std::size_t>(len - at, sizeof(SDL_TextInputEvent::text) - 1);
    while (n > 0 && at + n < len && (static_cast<unsigned char>(utf8[at + n]) & 0xC0) == 0x80) --n;
    if (n == 0) break;
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::memcpy(e.text.text, utf8 + at, n);
    SDL_PushEvent(&e);
    at += n;
  }
}

// Backspace and Enter from an on-screen keyboard, whose key events carry no key of their own.
EMSCRIPTEN_KEEPALIVE void escape_web_key(int sdl_keycode) {
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sdl_keycode;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sdl_keycode);
    SDL_PushEvent(&e);
  }
}

}  // extern "C"
