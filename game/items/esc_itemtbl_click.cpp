// The inventory slot tap: select, or unselect the item already selected. No sound.
#include "game/items/esc_itemtbl_click.hpp"

#include "game/core/com_obj.hpp"
#include "game/core/name_parse.hpp"
#include "game/core/tap_guard.hpp"
#include "game/stage/game_mgr.hpp"

namespace game {

void Esc_ItemTblClickBaseListener::awake() {
  add_guarded_tap(*this, [this] { lo_clickrtn(); });
}

void Esc_ItemTblClickBaseListener::lo_clickrtn() {
  const std::int8_t k = require_int8(ancestor(object(), 2).name(), 7, 2);
  ComObj& com = com_obj();
  const std::int8_t n = com.pu_itemtblvs.at(at_index(k)).sts;
  if (n < 0) return;
  if (n == com.pu_comvs.actv_itemNo) {
    game_mgr().pu_Esc_Itemtbl_UnSelect();
    return;
  }
  // The item's own record names its slot; while the records agree that is slot k.
  game_mgr().pu_Esc_Itemtbl_Select(com.current_stage().itemsvs.at(at_index(n)).itemtbl_no);
}

}  // namespace game
