#include "game/core/pausing_panel.hpp"

#include "engine/time/time.hpp"

namespace game {

bool PausingPanel::open(const engine::Object* panel) {
  // A panel the scene does not have (or its manager has not bound yet: a tap can reach a button
  // in the frame a scene starts) would stop time with nothing on screen to close.
  if (!panel || (open_ && open_ != panel)) return false;
  open_ = panel;
  engine::time::set_scale(0);
  return true;
}

bool PausingPanel::close(const engine::Object* panel) {
  if (!panel || open_ != panel) return false;
  open_ = nullptr;
  engine::time::set_scale(1);
  return true;
}

}  // namespace game
