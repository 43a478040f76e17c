// Taps on the inventory slots, through the hit test: select, unselect, move the frame, and
// nothing for an empty slot.
#include <gtest/gtest.h>

#include "items_fixture.hpp"

namespace game::items_test {
namespace {

// Slot 1 gives "ItemTbl01_Mask/ItemTbl_Btn/ItemTbl_RI", so a tap goes to the picture inside the
// slot's window and not to the window itself.
std::string slot_path(int k) { return "ItemTbl" + two(k) + "_Mask/ItemTbl_Btn/ItemTbl_RI"; }

// The list given to hold fills the slots in order, so slot 1 holds item 1. The third tap proves
// that unselecting leaves the slot ready to be selected again.
TEST(SlotClick, TapsOnAHeldItemToggleItsSelection) {
  StageScene s;
  s.begin();
  s.hold({0, 1});
  engine::Object* frame = s.mgr().pu_ItemTbl_Select_trns;
  const float slot1_x = s.h.find("ItemTbl01_Mask")->local_position.x;

  ASSERT_EQ(s.h.tap(slot_path(1)), "");
  EXPECT_EQ(s.comvs().actv_itemNo, 1);
  EXPECT_FLOAT_EQ(frame->local_position.x, slot1_x);
  EXPECT_FLOAT_EQ(frame->local_position.y, 0);

  ASSERT_EQ(s.h.tap(slot_path(1)), "");
  EXPECT_EQ(s.comvs().actv_itemNo, -1);
  // Unselecting parks the frame far below the bar instead of switching it off.
  EXPECT_FLOAT_EQ(frame->local_position.y, -2000);

  ASSERT_EQ(s.h.tap(slot_path(1)), "");
  EXPECT_EQ(s.comvs().actv_itemNo, 1);
  EXPECT_TRUE(s.h.sounds().empty());
}

TEST(SlotClick, AnotherSlotMovesTheFrameAndAnEmptyOneChangesNothing) {
  StageScene s;
  s.begin();
  s.hold({5, 6, 7, 8});
  engine::Object* frame = s.mgr().pu_ItemTbl_Select_trns;

  ASSERT_EQ(s.h.tap(slot_path(1)), "");
  ASSERT_EQ(s.h.tap(slot_path(3)), "");
  EXPECT_EQ(s.comvs().actv_itemNo, 8);
  EXPECT_FLOAT_EQ(frame->local_position.x, s.h.find("ItemTbl03_Mask")->local_position.x);

  // A copy, because `frame` points at the live object and would show any move made by the next
  // tap.
  const engine::Vec3 before = frame->local_position;
  ASSERT_EQ(s.h.tap(slot_path(5)), "");
  EXPECT_EQ(s.comvs().actv_itemNo, 8);
  EXPECT_FLOAT_EQ(frame->local_position.x, before.x);
  EXPECT_FLOAT_EQ(frame->local_position.y, before.y);
}

}  // namespace
}  // namespace game::items_test
