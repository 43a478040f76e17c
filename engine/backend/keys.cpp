/*
 * Turns key names into SDL key codes with modifiers, and key presses into the smaller set of keys
 * the interface understands. A caller tests is_fullscreen_toggle first, since deliver_key knows
 * nothing of F11 and would pass Alt+Enter on as a plain Return.
 */
#include "engine/backend/keys.hpp"

#include "engine/ui/input.hpp"
#include "engine/ui/keys.hpp"

namespace engine::backend {

std::optional<KeyPress> parse_key(const std::string& name) {
  KeyPress k;
  std::string rest = name;
  // Each prefix is tested once, in this order: "Shift+Ctrl+A" sets both modifiers, but
  // "Ctrl+Shift+A" leaves "Shift+A", which SDL does not know as a key, so the result is nullopt.
  for (auto [prefix, mod] : {std::pair{"Shift+", KMOD_LSHIFT}, {"Ctrl+", KMOD_LCTRL}, {"Alt+", KMOD_LALT}}) {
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
  // KMOD_ALT matches either Alt key, including the left one that parse_key sets.
  return k.key == SDLK_F11 || ((k.key == SDLK_RETURN || k.key == SDLK_KP_ENTER) && (k.mod & KMOD_ALT));
}

bool deliver_key(const KeyPress& k, bool repeat) {
  using ui::Key;
  Key key;
  switch (k.key) {
    case SDLK_ESCAPE: key = Key::kEscape; break;
    case SDLK_AC_BACK: key = Key::kBack; break;
    case SDLK_LEFT: key = Key::kLeft; break;
    case SDLK_RIGHT: key = Key::kRight; break;
    case SDLK_UP: key = Key::kUp; break;
    case SDLK_DOWN: key = Key::kDown; break;
    case SDLK_BACKSPACE: key = Key::kBackspace; break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: key = Key::kReturn; break;
    case SDLK_SPACE: key = Key::kSpace; break;
    case SDLK_TAB: key = Key::kTab; break;
    case SDLK_HOME: key = Key::kHome; break;
    case SDLK_END: key = Key::kEnd; break;
    case SDLK_DELETE: key = Key::kDelete; break;
    case SDLK_a:
      // Without Ctrl the letter is not taken here.
      if (!(k.mod & KMOD_CTRL)) return false;
      key = Key::kSelectAll;
      break;
    case SDLK_v:
      // Paste types the clipboard's text, as the system keyboard would.
      if (!(k.mod & KMOD_CTRL) || !SDL_HasClipboardText()) return false;
      if (char* text = SDL_GetClipboardText()) {
        ui::text_input(text);
        // SDL allocates the clipboard copy, and the caller must free it.
        SDL_free(text);
      }
      return true;
    default: return false;
  }
  return ui::key_down({key, (k.mod & KMOD_SHIFT) != 0, repeat});
}

}  // namespace engine::backend
