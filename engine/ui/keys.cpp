/*
 * Routes each key press through a fixed chain and holds the game's key, close and quit state. A
 * focused text field takes every key except Tab; otherwise the focus ring, an open drop-down and
 * the game's handler get their turn in that order.
 */
#include "engine/ui/keys.hpp"

#include "engine/ui/controls.hpp"
#include "engine/ui/focus_ring.hpp"

namespace engine::ui {
namespace {

struct State {
  std::function<bool(const KeyPress&)> key_handler;
  std::function<bool()> close_handler;
  bool quit = false;
};
// Built on first use, so handlers can be set from any point of start-up.
State& state() {
  static State s;
  return s;
}

}  // namespace

bool key_down(const KeyPress& k) {
  const bool back = k.key == Key::kEscape || k.key == Key::kBack;
  if (InputField* f = focused_input_field()) {
    switch (k.key) {
      case Key::kEscape:
      case Key::kBack: f->blur(); return true;
      case Key::kBackspace: f->backspace(); return true;
      case Key::kReturn:
        // A held Return is swallowed without effect, so it adds one line break or ends the editing
        // once.
        if (!k.repeat) f->line_break();
        return true;
      case Key::kDelete: f->delete_forward(); return true;
      case Key::kLeft:
      case Key::kRight: f->move_caret(k.key == Key::kLeft ? -1 : 1, k.shift); return true;
      case Key::kHome: f->caret_home(k.shift); return true;
      case Key::kEnd: f->caret_end(k.shift); return true;
      case Key::kSelectAll: f->select_all(); return true;
      case Key::kTab: break;  // moves on from the field
      default: return true;   // typing: arrows and Space do not turn walls or press buttons
    }
  }
  // focus_next blurs the field that let Tab through. With nothing to move to it returns false, and
  // the game's handler is not asked.
  if (k.key == Key::kTab) return focus_next(k.shift);
  // With nothing under the ring, or on a repeat, the key goes on to the game's handler.
  if ((k.key == Key::kReturn || k.key == Key::kSpace) && !k.repeat && press_focused()) return true;
  if (back) {
    if (Dropdown* d = open_dropdown()) {
      d->close();
      return true;
    }
  }
  State& s = state();
  return s.key_handler && s.key_handler(k);
}

void set_key_handler(std::function<bool(const KeyPress&)> handler) { state().key_handler = std::move(handler); }

bool close_requested() {
  State& s = state();
  return !s.close_handler || s.close_handler();
}

void set_close_handler(std::function<bool()> handler) { state().close_handler = std::move(handler); }

void request_quit() { state().quit = true; }
bool quit_requested() { return state().quit; }
void reset_quit() { state().quit = false; }

}  // namespace engine::ui
