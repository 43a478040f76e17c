// The action tap: name parsing, the last click, the dispatch to the stage's rule table.
#include "game/rules/esc_act_click_base_listener.hpp"

#include "game/core/com_obj.hpp"
#include "game/core/name_parse.hpp"
#include "game/core/tap_guard.hpp"
#include "game/rules/rule_table.hpp"
#include "game/stage/game_mgr.hpp"

namespace game {

void Esc_ActClickBaseListener::awake() {
  add_guarded_tap(*this, [this] { lo_clickrtn(); });
}

void Esc_ActClickBaseListener::lo_clickrtn() {
  // Both numbers are read before either is stored, so a bad name leaves the last click as it was.
  const std::int8_t act = require_int8(ancestor(object(), 2).name(), 3, 3);
  const std::int8_t click = require_int8(object().name(), 5, 2);
  ComObj& com = com_obj();
  // The code input that this tap may open marks this click as done once it is solved.
  com.pu_comvs.last_click_actNo = act;
  com.pu_comvs.last_click_clickNo = click;

  const rules::Rules* rules = rules::rules_of_stage(com.pu_comvs.actv_gameNo);
  if (!rules) return;
  rules::Tap tap{com, game_mgr(), com.current_stage(), act, click};
  rules::run_rules(*rules, tap);
}

}  // namespace game
