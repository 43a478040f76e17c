// The rows of unusual shape and the failure paths of the named steps: a failed use up stopping
// its row, discards that ignore their result, raising an item, moving to a room, stage 2's door
// flag in bit 9, action 46 raising action 39, and the actions that hand on the selected item.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rules_fixture.hpp"

namespace game::rules_test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

// Drives single rows of the stages' rule tables through RuleScene: a test gives and selects items,
// puts an action into the state whose chip carries the click area, taps it, and reads back sounds,
// log and states. Reading the sounds also empties them, so each check covers only what happened
// since the last one. An item's sts is negative while it is not held and is its picture state
// otherwise; an action's sts lasts, while sts_tmp is what it shows for the moment.
TEST(RuleSteps, AFailedUseUpStopsItsRowBeforeTheSound) {
  RuleScene s(0);
  // Set directly because the item has no inventory slot to select; the row's condition then holds,
  // but the use up fails with -1.
  s.cv().actv_itemNo = 4;  // selected, yet not held
  ASSERT_EQ(s.tap(42, 0), "");
  EXPECT_THAT(s.log(),
              ElementsAre("Esc_ActClickBaseListener lo_clickrtn() ★★★Have To Check★★★ pu_esc_item_del sts:-1"));
  EXPECT_THAT(s.sounds(), IsEmpty());
  EXPECT_EQ(s.act(42).sts, 0);
  EXPECT_EQ(s.cv().actv_itemNo, 4);
}

TEST(RuleSteps, UsingUpTheSelectedItemUnselectsIt) {
  RuleScene s(0);
  s.give(4);
  s.select(4);
  ASSERT_EQ(s.tap(42, 0), "");
  EXPECT_THAT(s.sounds(), ElementsAre("se_Cut"));
  EXPECT_LT(s.it(4).sts, 0);
  EXPECT_EQ(s.cv().actv_itemNo, -1);
  EXPECT_EQ(s.act(42).sts, 1);
  EXPECT_EQ(s.chip_shown(42), 1);
}

TEST(RuleSteps, Action40Click3DiscardsTheOtherPartsWhereverTheyAre) {
  {
    RuleScene s(1);  // items 1, 3 and 6 go with item 9; only item 3 is held
    s.give(9);
    s.give(3);
    // Click 3 is tapped on the chip of state 3, so the state has to be drawn as well as stored.
    put_state(s, 40, 3);
    s.select(9);
    ASSERT_EQ(s.tap(40, 3), "");
    EXPECT_THAT(s.sounds(), ElementsAre("se_Move"));
    // Items 1 and 6 are not held, yet no failure is logged: these discards ignore their result,
    // unlike the use up of item 4 in stage 0.
    EXPECT_THAT(s.log(), IsEmpty());
    EXPECT_LT(s.it(9).sts, 0);
    EXPECT_LT(s.it(3).sts, 0);
    EXPECT_EQ(s.act(40).sts, 4);
  }
  {
    RuleScene s(2);  // stage 2 takes item 4 as well
    for (int n : {9, 1, 4, 6, 2}) s.give(n);
    put_state(s, 40, 3);
    s.select(9);
    ASSERT_EQ(s.tap(40, 3), "");
    for (int n : {9, 1, 4, 6}) EXPECT_LT(s.it(n).sts, 0) << "item " << n;
    // Item 2 is no part of the set, which shows that the row does not simply empty the inventory.
    EXPECT_GE(s.it(2).sts, 0);
    EXPECT_EQ(s.act(40).sts, 4);
  }
}

TEST(RuleSteps, Action40Click3WithoutItem9DoesNothing) {
  RuleScene s(1);
  s.give(3);
  put_state(s, 40, 3);
  ASSERT_EQ(s.tap(40, 3), "");
  EXPECT_THAT(s.sounds(), IsEmpty());
  EXPECT_GE(s.it(3).sts, 0);
  EXPECT_EQ(s.act(40).sts, 3);
}

TEST(RuleSteps, Stage1Action40Click1ClosesTheLidUnlessItem6Turns) {
  RuleScene s(1);
  ASSERT_EQ(s.tap(40, 0), "");
  ASSERT_EQ(s.tap(40, 1), "");
  EXPECT_THAT(s.sounds(), ElementsAre("se_Jya", "se_Jya"));
  // The first tap shows chip 1 and the second goes back to chip 0, while the lasting state stays 0
  // throughout.
  EXPECT_EQ(s.chip_shown(40), 0);
  EXPECT_EQ(s.act(40).sts, 0);

  s.give(6);
  s.select(6);
  ASSERT_EQ(s.tap(40, 0), "");
  ASSERT_EQ(s.tap(40, 1), "");
  EXPECT_EQ(s.act(40).sts, 2);
  // Item 6 is unselected but kept, so this row does not use it up as action 42 does with item 4.
  EXPECT_GE(s.it(6).sts, 0);
  EXPECT_EQ(s.cv().actv_itemNo, -1);
}

TEST(RuleSteps, RaiseItemRedrawsItsSlotAndAction44MovesOnWithTheNextEntry) {
  RuleScene s(1);
  s.give(5);
  s.select(5);
  ASSERT_EQ(s.tap(44, 0), "");  // item 5 in picture state 0
  EXPECT_THAT(s.sounds(), IsEmpty());
  EXPECT_EQ(s.it(5).sts, 0);

  // The failed tap left item 5 selected, so raising its picture state is all the next tap needs.
  s.it(5).sts = 1;
  ASSERT_EQ(s.tap(44, 0), "");
  EXPECT_THAT(s.sounds(), ElementsAre("se_Water"));
  EXPECT_EQ(s.it(5).sts, 2);
  const pu_commonVars& g = s.cv();
  // Item 5 is the only item held and so sits in slot 0; picture state 2 moves that slot's sheet
  // two heights from its initial position.
  EXPECT_EQ(s.mgr().pu_ItemTbl_ActAreaObject_trns[0]->local_position.y, g.itemtbl_initial_y + g.itemtbl_height * 2);
  EXPECT_EQ(s.cv().actv_itemNo, -1);
  EXPECT_EQ(s.act(44).sts, 1);

  // No tap is involved here: the room change alone takes action 44 from 1 to 2.
  s.mgr().pu_Esc_RoomMove(1);
  EXPECT_EQ(s.act(44).sts, 2);
}

TEST(RuleSteps, MoveToRoomGoesStraightToTheSideRoomWithoutASound) {
  {
    RuleScene s(1);
    put_state(s, 43, 2);
    ASSERT_EQ(s.tap(43, 7), "");
    // The tap first turns to room 3, where action 43 lies (43 / 13 = 3), so room 4 can only come
    // from the rule.
    EXPECT_EQ(s.st().act_roomNo, 4);
    EXPECT_THAT(s.sounds(), IsEmpty());
  }
  {
    RuleScene s(2);
    // Only the momentary chip is set, so the door stands open for this tap while its lasting state
    // is untouched.
    s.show_chip(19, 1);
    ASSERT_EQ(s.tap(19, 4), "");
    EXPECT_EQ(s.st().act_roomNo, 4);
  }
}

TEST(RuleSteps, Stage1Action14OpensOnlyForItem2InPictureState3) {
  RuleScene s(1);
  s.give(2);
  s.give(3);
  struct Try {
    int selected, state2;
  };
  // Each try breaks one condition: nothing selected, the wrong item selected, then item 2 in
  // picture state 2. The field is written directly because -1 names no item that select() could
  // look up.
  for (Try t : {Try{-1, 3}, Try{3, 3}, Try{2, 2}}) {
    s.cv().actv_itemNo = static_cast<std::int8_t>(t.selected);
    s.it(2).sts = static_cast<std::int8_t>(t.state2);
    ASSERT_EQ(s.tap(14, 7), "");
    EXPECT_THAT(s.sounds(), ElementsAre("se_DoorNotOpen")) << t.selected << " " << t.state2;
    EXPECT_EQ(s.act(14).sts, 0);
  }
  s.select(2);
  s.it(2).sts = 3;
  ASSERT_EQ(s.tap(14, 7), "");
  EXPECT_THAT(s.sounds(), ElementsAre("se_Jya"));
  EXPECT_LT(s.it(2).sts, 0);
  EXPECT_EQ(s.act(14).sts, 1);
}

TEST(RuleSteps, Stage2DoorKeepsItsUnlockedFlagInBit9) {
  RuleScene s(2);
  ASSERT_EQ(s.tap(19, 0), "");
  EXPECT_THAT(s.sounds(), ElementsAre("se_DoorNotOpen"));
  ASSERT_EQ(s.tap(19, 9), "");  // nothing selected
  EXPECT_THAT(s.sounds(), IsEmpty());

  s.give(5);
  // The second turn shows that unlocking again leaves the flag set: 1 << 9 is 512 both times,
  // neither toggled nor added up. The click area also stays active, unlike that of a taken item,
  // whose set bit hides it.
  for (int turn = 0; turn < 2; ++turn) {
    s.select(5);
    ASSERT_EQ(s.tap(19, 9), "");
    EXPECT_THAT(s.sounds(), ElementsAre("se_KeyOpen"));
    EXPECT_EQ(s.act(19).click_bit_sts, 512);
    EXPECT_EQ(s.cv().actv_itemNo, -1);
    EXPECT_GE(s.it(5).sts, 0);
    EXPECT_TRUE(s.obj(RuleScene::click_path(19, 9)).active_self());
  }
  ASSERT_EQ(s.tap(19, 0), "");
  EXPECT_THAT(s.sounds(), ElementsAre("se_OpenWood"));
  EXPECT_EQ(s.chip_shown(19), 1);
  // Opening the door changes only the chip shown; that it is unlocked is kept in click_bit_sts,
  // not in sts.
  EXPECT_EQ(s.act(19).sts, 0);
}

TEST(RuleSteps, Action46RaisesAction39WhichShowsAfterTheNextRoomChange) {
  RuleScene s(2);
  s.give(4);
  s.select(4);
  ASSERT_EQ(s.tap(46, 0), "");
  EXPECT_THAT(s.sounds(), ElementsAre("se_OpenMetal"));
  EXPECT_EQ(s.act(46).sts, 1);
  EXPECT_EQ(s.act(39).sts, 1);
  EXPECT_EQ(s.act(39).sts_tmp, 1);
  // Both state fields of action 39 are already 1, but its sheet was not drawn again, so chip 0
  // still shows and click 5 cannot be reached.
  EXPECT_EQ(s.chip_shown(39), 0);
  EXPECT_NE(s.tap(39, 5), "");

  // Leaving the room makes the next tap turn back to room 3, which draws action 39 with its new
  // state; click 5 then gives item 5 and shows chip 2.
  s.mgr().pu_Esc_RoomMove(0);
  ASSERT_EQ(s.tap(39, 5), "");
  EXPECT_EQ(s.chip_shown(39), 2);
  EXPECT_GE(s.it(5).sts, 0);
}

TEST(RuleSteps, Stage2Actions30To32NeedItem5HeldAndRaiseItBy7InAll) {
  RuleScene s(2);
  s.give(6);
  s.select(6);
  // Item 6 is selected but item 5 is not held, so the row does nothing and action 30 stays
  // available for the loop below.
  ASSERT_EQ(s.tap(30, 5), "");
  EXPECT_THAT(s.sounds(), IsEmpty());
  EXPECT_EQ(s.act(30).sts, 0);

  s.give(5);
  for (int a : {30, 31, 32}) {
    s.select(6);
    ASSERT_EQ(s.tap(a, 5), "");
    EXPECT_THAT(s.sounds(), ElementsAre("se_ItemGet"));
    EXPECT_EQ(s.act(a).sts, -9);
    EXPECT_FALSE(s.sheet(a).active_self());
  }
  // Item 5 starts at picture state 0 and ends at 7 after the three actions; only this sum is
  // checked, not the share of each.
  EXPECT_EQ(s.it(5).sts, 7);
  EXPECT_GE(s.it(6).sts, 0);
}

TEST(RuleSteps, Stage2Action33TradesItem7ForItem8) {
  RuleScene s(2);
  s.give(7);
  // Holding item 8 already makes taking it fail with -1. Item 7 must survive that, so the row may
  // let go of it only after the taking has succeeded.
  s.give(8);
  s.select(7);
  ASSERT_EQ(s.tap(33, 5), "");
  EXPECT_THAT(s.log(), ElementsAre(EndsWith("pu_esc_item_get sts:-1")));
  EXPECT_GE(s.it(7).sts, 0);
  EXPECT_EQ(s.cv().actv_itemNo, 7);
  EXPECT_EQ(s.act(33).sts, 0);

  ASSERT_EQ(s.com().pu_esc_item_del(8), 0);
  // Item 7 is still selected from the failed try, so the same tap now completes the trade.
  ASSERT_EQ(s.tap(33, 5), "");
  EXPECT_THAT(s.sounds(), ElementsAre("se_ItemGet"));
  EXPECT_LT(s.it(7).sts, 0);
  EXPECT_GE(s.it(8).sts, 0);
  EXPECT_EQ(s.cv().actv_zoom_itemNo, 8);
  EXPECT_EQ(s.act(33).sts, -9);
}

TEST(RuleSteps, Stage2Action40WatersItem1InPictureState1AndShowsIt) {
  RuleScene s(2);
  s.give(1);
  s.select(1);
  ASSERT_EQ(s.tap(40, 0), "");  // picture state 0
  EXPECT_THAT(s.sounds(), IsEmpty());
  EXPECT_EQ(s.cv().actv_itemNo, 1);

  s.it(1).sts = 1;
  ASSERT_EQ(s.tap(40, 0), "");
  EXPECT_THAT(s.sounds(), ElementsAre("se_Water"));
  EXPECT_EQ(s.chip_shown(40), 2);
  // Chip 2 is shown only for the moment: the lasting result is item 1 going from picture state 1
  // to 2, not a new state of action 40.
  EXPECT_EQ(s.act(40).sts, 0);
  EXPECT_EQ(s.it(1).sts, 2);
  EXPECT_EQ(s.cv().actv_zoom_itemNo, 1);
  EXPECT_EQ(s.cv().actv_itemNo, -1);
}

}  // namespace
}  // namespace game::rules_test
