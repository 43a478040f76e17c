/*
 * Shows and hides panels through an animator flag and ties that to game time. The pausing pair
 * lets PausingPanel decide first and touches the animator only when it agrees; the message pair
 * hands the scale it found to the caller.
 */
#include "game/core/panels.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/object.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/graphic.hpp"

namespace game {

void set_panel_shown(engine::Object* panel, bool shown) {
  if (!panel) return;
  if (auto* a = panel->get<engine::Animator>()) a->set_bool("isShow", shown);
}

void open_pausing_panel(PausingPanel& pausing, engine::Object* panel) {
  if (pausing.open(panel)) set_panel_shown(panel, true);
}

void close_pausing_panel(PausingPanel& pausing, engine::Object* panel) {
  if (pausing.close(panel)) set_panel_shown(panel, false);
}

void show_message(engine::Object* panel, engine::Text* text, float& scale_before, const std::string& msg) {
  if (text) text->text = msg;
  scale_before = engine::time::scale();
  engine::time::set_scale(0);
  set_panel_shown(panel, true);
}

void close_message(engine::Object* panel, float scale_before) {
  set_panel_shown(panel, false);
  // Over an open pausing panel this puts back 0, so time stays stopped until that panel closes.
  engine::time::set_scale(scale_before);
}

}  // namespace game
