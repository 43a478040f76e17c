// The item view tap: the shown item and the tapped area's picture state, run through the stage's
// item view rows, which are written in the words of the action rules.
#include "game/items/esc_item_click.hpp"

#include <string>

#include "game/core/com_obj.hpp"
#include "game/core/name_parse.hpp"
#include "game/core/tap_guard.hpp"
#include "game/rules/stages.hpp"
#include "game/stage/game_mgr.hpp"

namespace game {

void Esc_ItemClickBaseListener::awake() {
  add_guarded_tap(*this, [this] { lo_clickrtn(); });
}

void Esc_ItemClickBaseListener::lo_clickrtn() {
  const std::string& area = ancestor(object(), 2).name();
  const std::int8_t item = require_int8(area, 11, 2);
  const std::int8_t state = require_int8(area, 14, 2);

  ComObj& com = com_obj();
  if (item != com.pu_comvs.actv_zoom_itemNo) return;
  const StageDef* def = stage_def(com.pu_comvs.actv_gameNo);
  if (!def) return;
  rules::Tap tap{com, game_mgr(), com.current_stage(), -1, -1, "Esc_ItemClickBaseListener"};
  rules::run_item_view_rules(def->item_view_rules(), item, state, tap);
}

}  // namespace game
