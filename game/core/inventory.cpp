// Inventory operations of the common object: put an item into the lowest empty slot, take it out
// again. They keep the item records of the current stage and the seven shared slots consistent
// and ask the stage scene (through the calls its manager registers) to redraw what changed.
#include <cstddef>

#include "game/core/com_obj.hpp"

namespace game {

std::int8_t ComObj::pu_esc_item_get(std::int8_t my_itemno) {
  itemsVars& item = current_stage().itemsvs.at(at_index(my_itemno));
  if (item.sts >= 0) return -1;

  int empty_slot = -1;
  for (std::size_t k = 0; k < pu_itemtblvs.size(); ++k) {
    // A slot that already names this item means the records disagree: refuse before placing.
    if (pu_itemtblvs[k].sts == my_itemno) return -2;
    if (empty_slot < 0 && pu_itemtblvs[k].sts < 0) empty_slot = static_cast<int>(k);
  }
  if (empty_slot < 0) {
    if (stage_calls.message) stage_calls.message("Full Item now!!");
    return -3;
  }

  item.sts = 0;
  item.sub_sts = 0;
  item.itemtbl_no = as_int8(empty_slot);
  pu_itemtblvs[static_cast<std::size_t>(empty_slot)].sts = my_itemno;
  // Outside a stage scene there is nothing to draw.
  if (stage_calls.draw_slot) stage_calls.draw_slot(item.itemtbl_no);
  return 0;
}

std::int8_t ComObj::pu_esc_item_del(std::int8_t my_itemno) {
  itemsVars& item = current_stage().itemsvs.at(at_index(my_itemno));
  if (item.sts < 0) return -1;
  if (item.itemtbl_no < 0) return -2;
  pu_itemTblVars& slot = pu_itemtblvs.at(at_index(item.itemtbl_no));
  if (slot.sts != my_itemno) return -3;

  slot.sts = as_int8(255);
  item.sts = as_int8(255);
  item.sub_sts = as_int8(255);
  item.itemtbl_no = as_int8(255);
  // The slots are not compacted; every slot is redrawn so the gap shows empty.
  if (stage_calls.draw_all_slots) stage_calls.draw_all_slots();
  return 0;
}

}  // namespace game
