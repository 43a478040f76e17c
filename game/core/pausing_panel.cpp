#include "game/core/pausing_panel.hpp"

#include "engine/time/time.hpp"

namespace game {

bool PausingPanel::open(const engine::Object* panel) {
  if (open_ && open_ != panel) return false;
  open_ = panel;
  engine::time::set_scale(0);
  return true;
}

bool PausingPanel::close(const engine::Object* panel) {
  if (open_ != panel) return false;
  open_ = nullptr;
  engine::time::set_scale(1);
  return true;
}

}  // namespace game
