// Rooms and actions on screen: moving the room sheet to a room, the four arrows, the zoom view's
// arrow, and drawing each action's chip with its used-up click areas taken away.
#include <string>

#include "game/core/com_obj.hpp"
#include "game/stage/chip_geometry.hpp"
#include "game/stage/game_mgr.hpp"
#include "game/stage/stage_access.hpp"

namespace game {

namespace {
void switch_to(engine::Object* o, bool on) {
  if (o) o->set_active(on);
}
}  // namespace

void GameMgr::pu_Esc_RoomMove(std::int8_t my_roomNo) {
  ComObj& c = com_obj();
  pu_EscVars& st = c.current_stage();
  const pu_commonVars& cv = c.pu_comvs;

  // Entering room 1 moves action 44 on from state 1, in every stage.
  actsVars& a44 = st.actsvs[44];
  if (my_roomNo == 1 && a44.sts == 1) {
    a44.sts = 2;
    a44.sts_tmp = 2;
  }

  if (pu_My_GWP_roomObject_trns) {
    place_chip(*pu_My_GWP_roomObject_trns, cv.room_initial_x, cv.room_initial_y, cv.room_width, cv.room_height,
               chip_column(my_roomNo, cv.room_chip_Col_Width), chip_row(my_roomNo, cv.room_chip_Col_Width));
    pu_My_GWP_roomObject_trns->local_scale = {1.0f, 1.0f, 0.0f};  // undoes a zoom view
  }
  if (pu_My_GWP_actObject0_trns) pu_My_GWP_actObject0_trns->local_position = {0.0f, 0.0f, 0.0f};

  st.act_roomNo = my_roomNo;
  pu_Esc_ActionTmpReset();
  pu_Esc_RoomArrow(my_roomNo);
}

void GameMgr::pu_Esc_ActionTmpReset() {
  pu_EscVars& st = com_obj().current_stage();
  // Temporary views close whenever the player turns, whatever room the action is in.
  for (int n = 0; n < 50; ++n) {
    actsVars& a = st.actsvs[static_cast<std::size_t>(n)];
    a.sts_tmp = a.sts;
    a.sub_sts_tmp = a.sub_sts;
    pu_Esc_ActionReView(static_cast<std::int8_t>(n), 0);
  }
}

void GameMgr::pu_Esc_RoomArrow(std::int8_t my_roomNo) {
  const roomsVars& room = com_obj().current_stage().roomsvs.at(at_index(my_roomNo));
  engine::Object* arrows[4] = {pu_My_GWP_Arrow0_Image, pu_My_GWP_Arrow1_Image, pu_My_GWP_Arrow2_Image,
                               pu_My_GWP_Arrow3_Image};
  for (std::size_t d = 0; d < 4; ++d) switch_to(arrows[d], room.arrow[d] >= 0);
}

void GameMgr::pu_Esc_ZoomArrow() {
  switch_to(pu_My_GWP_Arrow1_Image, true);
  switch_to(pu_My_GWP_Arrow0_Image, false);
  switch_to(pu_My_GWP_Arrow2_Image, false);
  switch_to(pu_My_GWP_Arrow3_Image, false);
}

void GameMgr::pu_Esc_ArrowCtrl(std::int8_t my_direct) {
  ComObj& c = com_obj();
  pu_EscVars& st = c.current_stage();
  std::int8_t target;
  if (c.pu_comvs.actv_zoomNo >= 0) {
    // Any arrow leaves a zoom view back to the room it was opened in.
    target = st.act_roomNo;
    c.pu_comvs.actv_zoomNo = as_int8(255);
  } else {
    target = st.roomsvs.at(at_index(st.act_roomNo)).arrow.at(at_index(my_direct));
  }
  if (target >= 0) pu_Esc_RoomMove(target);
}

void GameMgr::pu_Esc_ActionReView(std::int8_t my_actNo, int my_setclick) {
  const std::size_t n = at_index(my_actNo);
  const actsVars& a = com_obj().current_stage().actsvs.at(n);
  engine::Object* sheet = pu_My_ActAreaObject_trns.at(n);

  if (a.sts < 0) {
    // Gone for the rest of this stage run: nothing here switches it on again.
    switch_to(sheet, false);
    return;
  }
  if (!(a.width > 0)) return;  // the scene has no window for this action
  if (!sheet) return;
  place_chip(*sheet, a.initial_x, a.initial_y, a.width, a.height, chip_column(a.sts_tmp, a.chip_Col_Width),
             chip_row(a.sts_tmp, a.chip_Col_Width));

  if (a.click_bit_sts == 0 || my_setclick == 0) return;
  // Click areas 9 down to 0; higher bits are not click areas and are never looked at.
  std::int32_t bits = a.click_bit_sts;
  for (int p = 9; p >= 0 && bits != 0; --p) {
    const std::int32_t bit = std::int32_t{1} << p;
    if ((bits & bit) > 0) {
      switch_to(sheet->find_child("Click0" + std::to_string(p) + "_RI"), false);
      bits -= bit;
    }
  }
}

void GameMgr::pu_Esc_ActionReView_All(int my_setclick) {
  for (int n = 0; n < 50; ++n) pu_Esc_ActionReView(static_cast<std::int8_t>(n), my_setclick);
}

}  // namespace game
