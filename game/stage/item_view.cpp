// The inventory bar, its selection frame and the item view. Slot and view sheets hold one column
// per item number and one row per picture state, so an item is drawn by its number and its state.
#include "engine/time/time.hpp"
#include "game/core/com_obj.hpp"
#include "game/stage/chip_geometry.hpp"
#include "game/stage/game_mgr.hpp"
#include "game/stage/stage_access.hpp"

namespace game {

namespace {
void draw_slot(engine::Object* sheet, const pu_commonVars& cv, int item, int state) {
  if (!sheet) return;
  place_chip(*sheet, cv.itemtbl_initial_x, cv.itemtbl_initial_y, cv.itemtbl_width, cv.itemtbl_height,
             chip_column(item, cv.itemtbl_chip_Col_Width), state);
}
}  // namespace

void GameMgr::pu_Esc_ItemtblViewSet(std::int8_t my_itemtbl_no) {
  ComObj& c = com_obj();
  const std::size_t k = at_index(my_itemtbl_no);
  const std::int8_t n = c.pu_itemtblvs.at(k).sts;
  const std::int8_t s = c.current_stage().itemsvs.at(at_index(n)).sts;  // the slot must hold an item
  draw_slot(pu_ItemTbl_ActAreaObject_trns.at(k), c.pu_comvs, n, s);
}

void GameMgr::pu_Esc_ItemtblViewSet_All() {
  ComObj& c = com_obj();
  for (std::size_t k = 0; k < 7; ++k) {
    const std::int8_t n = c.pu_itemtblvs[k].sts;
    // An empty slot is drawn at column -1, row -1: one chip off the sheet, so the window is empty.
    if (n < 0)
      draw_slot(pu_ItemTbl_ActAreaObject_trns[k], c.pu_comvs, -1, -1);
    else
      draw_slot(pu_ItemTbl_ActAreaObject_trns[k], c.pu_comvs, n, c.current_stage().itemsvs.at(at_index(n)).sts);
  }
}

void GameMgr::pu_Esc_Itemtbl_Select(std::int8_t my_itemtbl_no) {
  ComObj& c = com_obj();
  const std::size_t k = at_index(my_itemtbl_no);
  const std::int8_t n = c.pu_itemtblvs.at(k).sts;
  if (n < 0) return;
  engine::Object* sheet = pu_ItemTbl_ActAreaObject_trns.at(k);
  // The frame shares the slot windows' parent, so the window's local place frames the slot.
  if (pu_ItemTbl_Select_trns && sheet && sheet->parent()) {
    const engine::Vec3 p = sheet->parent()->local_position;
    pu_ItemTbl_Select_trns->local_position = {p.x, p.y, 0.0f};
  }
  c.pu_comvs.actv_itemNo = n;
}

void GameMgr::pu_Esc_Itemtbl_UnSelect() {
  if (pu_ItemTbl_Select_trns)
    pu_ItemTbl_Select_trns->local_position = {pu_ItemTbl_Select_trns->local_position.x, -2000.0f, 0.0f};
  com_obj().pu_comvs.actv_itemNo = as_int8(255);
}

void GameMgr::pu_Esc_ItemReView(std::int8_t my_item_no) {
  ComObj& c = com_obj();
  const itemsVars& it = c.current_stage().itemsvs.at(at_index(my_item_no));
  const pu_commonVars& cv = c.pu_comvs;
  if (pu_Item_AreaObject_trns)
    place_chip(*pu_Item_AreaObject_trns, cv.item_initial_x, cv.item_initial_y, cv.item_width, cv.item_height,
               chip_column(my_item_no, cv.item_chip_Col_Width), it.sts);
  // Slot and view always show the same picture state.
  pu_Esc_ItemtblViewSet(it.itemtbl_no);
}

void GameMgr::Button_ItemPanelShow(std::int8_t my_item_no) {
  ComObj& c = com_obj();
  if (c.current_stage().itemsvs.at(at_index(my_item_no)).sts < 0) return;  // not held
  c.pu_comvs.actv_zoom_itemNo = my_item_no;
  if (lo_pausing.current() && lo_pausing.current() != pu_ItemPanel) return;  // another panel is up
  pu_Esc_ItemReView(my_item_no);
  lo_pausing.open(pu_ItemPanel);
  set_panel_shown(pu_ItemPanel, true);
}

void GameMgr::Button_ItemExit() {
  if (!lo_pausing.close(pu_ItemPanel)) return;
  com_obj().pu_comvs.actv_zoom_itemNo = as_int8(255);
  set_panel_shown(pu_ItemPanel, false);
}

void GameMgr::Button_AboutItem() {
  const std::int8_t n = com_obj().pu_comvs.actv_itemNo;
  if (n >= 0 && singleton) singleton->Button_ItemPanelShow(n);
}

}  // namespace game
