// The keyboard as the world takes it, whatever the platform calls a key: the focused text field
// gets a key first, then an open drop-down list, then the handler the game installs.
#pragma once
#include <functional>

namespace engine::ui {

enum class Key {
  kEscape,
  kBack,
  kLeft,
  kRight,
  kUp,
  kDown,
  kBackspace,
  kReturn,
  kSpace,
  kTab,
  kHome,
  kEnd,
  kDelete,
  kSelectAll  // editing keys of a text field (Ctrl+A selects all)
};

struct KeyPress {
  Key key = Key::kEscape;
  bool shift = false;
  bool repeat = false;  // held down: the system repeats the key
};

// Whether anything took the key. Escape and Back leave a focused text field (its text kept)
// and close an open drop-down list before the handler sees them; Tab moves the focus ring and
// Enter or Space press what it is on (engine/ui/focus_ring.hpp).
bool key_down(const KeyPress& k);
// The game's handler; returns whether it took the key. nullptr removes it.
void set_key_handler(std::function<bool(const KeyPress&)> handler);

// The player closes the window. The handler may ask first and return false; without one, or when
// it returns true, the game ends.
bool close_requested();
void set_close_handler(std::function<bool()> handler);

// The game's own way out (a confirmed quit); the frame loop ends when it sees it.
void request_quit();
bool quit_requested();
// Forgets a quit asked for (a new window, a test).
void reset_quit();

}  // namespace engine::ui
