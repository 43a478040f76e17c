#include "engine/backend/keys.hpp"

#include "engine/ui/input.hpp"

namespace engine::backend {

std::optional<KeyPress> parse_key(const std::string& name) {
  KeyPress k;
  std::string rest = name;
  for (auto [prefix, mod] :
       {std::pair{"Shift+", KMOD_LSHIFT}, {"Ctrl+", KMOD_LCTRL}, {"Alt+", KMOD_LALT}}) {
    const std::string p = prefix;
    if (rest.rfind(p, 0) == 0) {
      k.mod |= mod;
      rest = rest.substr(p.size());
    }
  }
  k.key = rest.empty() ? SDLK_UNKNOWN : SDL_GetKeyFromName(rest.c_str());
  if (k.key == SDLK_UNKNOWN) return std::nullopt;
  return k;
}

bool is_fullscreen_toggle(const KeyPress& k) {
  return k.key == SDLK_F11 ||
         ((k.key == SDLK_RETURN || k.key == SDLK_KP_ENTER) && (k.mod & KMOD_ALT));
}

void deliver_key(const KeyPress& k, bool repeat) {
  switch (k.key) {
    case SDLK_BACKSPACE:
      ui::key_backspace();
      break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (!repeat) ui::key_return();
      break;
    default:
      break;
  }
}

}  // namespace engine::backend
