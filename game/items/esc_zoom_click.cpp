// Zoom spots: close-ups 0 to 19 open in every stage; close-up 20 only once its stage's puzzle
// has made it reachable. Leaving a close-up is the arrows' business.
#include "game/items/esc_zoom_click.hpp"

#include <stdexcept>

#include "game/core/com_obj.hpp"
#include "game/core/name_parse.hpp"
#include "game/core/tap_guard.hpp"
#include "game/rules/stages.hpp"
#include "game/stage/game_mgr.hpp"

namespace game {

bool zoom_20_reachable(std::int8_t game_no, const pu_EscVars& stage) {
  const StageDef* def = stage_def(game_no);
  return def && def->zoom_20_reachable && def->zoom_20_reachable(stage);
}

namespace {

// Where the action layer goes during a close-up: far outside every view.
constexpr engine::Vec3 kActionsAway{-5000, -5000, 0};

engine::Object& bound(engine::Object* o) {
  if (!o) throw std::runtime_error("stage manager not bound");
  return *o;
}

}  // namespace

void Esc_ZoomClickBaseListener::awake() {
  add_guarded_tap(*this, [this] { lo_clickrtn(); });
}

void Esc_ZoomClickBaseListener::lo_clickrtn() {
  const std::int8_t z = require_int8(object().name(), 10, 2);
  ComObj& com = com_obj();
  const std::int8_t game_no = com.pu_comvs.actv_gameNo;
  if (!stage_def(game_no)) return;
  if (z >= 0 && z <= 19) {
    jumprtn(z);
  } else if (z == 20 && zoom_20_reachable(game_no, com.current_stage())) {
    jumprtn(z);
  }
}

void Esc_ZoomClickBaseListener::jumprtn(std::int8_t my_zoomNo) {
  ComObj& com = com_obj();
  com.pu_comvs.actv_zoomNo = my_zoomNo;
  const pu_EscVars& stage = com.current_stage();
  const float x = stage.zoom_x.at(at_index(my_zoomNo));
  const float y = stage.zoom_y.at(at_index(my_zoomNo));
  const float s = stage.zoom_scale.at(at_index(my_zoomNo));

  GameMgr& mgr = game_mgr();
  engine::Object& room = bound(mgr.pu_My_GWP_roomObject_trns);
  room.local_position = {x, y, 0};
  room.local_scale = {s, s, 0};
  bound(mgr.pu_My_GWP_actObject0_trns).local_position = kActionsAway;
  mgr.pu_Esc_ZoomArrow();
}

}  // namespace game
