// Keys as both backends take them: by name for replays ("F11", "Escape", "Alt+Return",
// "Shift+Tab"), and what a key does once the window has taken its own (full screen).
#pragma once
#include <SDL.h>

#include <optional>
#include <string>

namespace engine::backend {

struct KeyPress {
  SDL_Keycode key = SDLK_UNKNOWN;
  Uint16 mod = KMOD_NONE;
};

// SDL's key names with "Shift+", "Ctrl+" and "Alt+" before them; nullopt for an unknown name.
std::optional<KeyPress> parse_key(const std::string& name);

// F11 and Alt+Enter, which switch between a window and the full screen.
bool is_fullscreen_toggle(const KeyPress& k);

// Hands a key to the world (engine/ui/keys.hpp); false when nothing took it.
bool deliver_key(const KeyPress& k, bool repeat);

}  // namespace engine::backend
