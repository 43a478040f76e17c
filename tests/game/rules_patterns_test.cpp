// The reaction patterns: code-locked boxes, cages with a key or a code, the release, and the
// stage clear with its progress record, each driven by taps on the rule test scenes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rules_fixture.hpp"

namespace game::rules_test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

// --- Code-locked box ---------------------------------------------------------------------------

TEST(CodeLockedBox, StaysShutUntilItsInputIsSolvedAndThenNeverOpensTheInputAgain) {
  RuleScene s(0);  // box 13: input 0, item 3
  ASSERT_EQ(s.tap(13, 0), "");
  EXPECT_THAT(s.sounds(), ElementsAre("se_DoorNotOpen"));
  EXPECT_EQ(s.act(13).sts_tmp, 0);

  s.solve(0);
  ASSERT_EQ(s.tap(13, 8), "");
  EXPECT_FALSE(s.shown("InputPanel"));
  EXPECT_EQ(s.cv().actv_inputNo, -1);
  ASSERT_EQ(s.tap(13, 0), "");
  EXPECT_THAT(s.sounds(), ElementsAre("se_OpenWood"));
  EXPECT_EQ(s.chip_shown(13), 1);
  EXPECT_EQ(s.act(13).sts, 0);
}

TEST(CodeLockedBox, TakenItemStaysTakenAfterTheBoxClosesWithARoomChange) {
  RuleScene s(0);
  s.solve(0);
  ASSERT_EQ(s.tap(13, 0), "");
  ASSERT_EQ(s.tap(13, 5), "");
  EXPECT_THAT(s.sounds(), ElementsAre("se_OpenWood", "se_ItemGet"));
  EXPECT_EQ(s.com().pu_itemtblvs[0].sts, 3);
  EXPECT_EQ(s.act(13).click_bit_sts, 32);
  EXPECT_EQ(s.cv().actv_zoom_itemNo, 3);
  EXPECT_TRUE(s.shown("ItemPanel"));
  s.close_views();

  s.mgr().pu_Esc_RoomMove(2);
  ASSERT_EQ(s.tap(13, 0), "");  // back in room 1: the box shows closed, opens again
  EXPECT_EQ(s.chip_shown(13), 1);
  EXPECT_NE(s.tap(13, 5), "");
  EXPECT_FALSE(s.obj(RuleScene::click_path(13, 5)).active_self());
}

TEST(CodeLockedBox, AFullInventoryLeavesTheItemForAnotherTry) {
  RuleScene s(0);
  for (int n = 10; n < 17; ++n) s.give(n);
  s.solve(0);
  ASSERT_EQ(s.tap(13, 0), "");
  s.sounds();
  ASSERT_EQ(s.tap(13, 5), "");
  EXPECT_THAT(s.log(),
              ElementsAre("Esc_ActClickBaseListener lo_clickrtn() ★★★Have To Check★★★ pu_esc_item_get sts:-3"));
  EXPECT_THAT(s.sounds(), IsEmpty());
  EXPECT_TRUE(s.shown("MsgPanel"));
  EXPECT_EQ(s.act(13).click_bit_sts, 0);
  EXPECT_LT(s.it(3).sts, 0);

  s.close_views();
  ASSERT_EQ(s.com().pu_esc_item_del(12), 0);
  ASSERT_EQ(s.tap(13, 5), "");
  EXPECT_EQ(s.com().pu_itemtblvs[2].sts, 3);
  EXPECT_EQ(s.act(13).click_bit_sts, 32);
}

// Stage 0's keys are never used up; once a key's cage has let its bird go, a full inventory lets
// go of it for the item being taken, and of no other item.
TEST(CodeLockedBox, Stage0FullInventoryMakesRoomOnlyWithAKeyWhoseBirdIsFree) {
  RuleScene s(0);
  for (int n : {0, 2, 3, 5, 6, 7, 8}) s.give(n);  // box 12 (input 1) holds the projector, item 1
  s.act(27).sts = 1;                              // the yellow cage is open, its bird still in it
  s.solve(1);
  ASSERT_EQ(s.tap(12, 0), "");
  ASSERT_EQ(s.tap(12, 5), "");
  EXPECT_TRUE(s.shown("MsgPanel"));
  EXPECT_LT(s.it(1).sts, 0);
  EXPECT_EQ(s.it(5).sts, 0);

  s.close_views();
  s.act(28).sts = 3;  // the red bird is free and its piece taken: key 7 (slot 5) is spent
  s.select(7);
  ASSERT_EQ(s.tap(12, 5), "");
  EXPECT_FALSE(s.shown("MsgPanel"));
  EXPECT_LT(s.it(7).sts, 0);
  EXPECT_EQ(s.cv().actv_itemNo, -1);
  EXPECT_EQ(s.com().pu_itemtblvs[5].sts, 1);
  for (int n : {0, 2, 3, 5, 6, 8}) EXPECT_GE(s.it(n).sts, 0) << "item " << n;
}

TEST(CodeLockedBox, Stage2Box4ThrowsAwayItem1OnlyOnceItem7IsIn) {
  RuleScene s(2);  // box 4: input 9, item 7; its click 5 also discards item 1
  s.solve(9);
  s.give(1);
  for (int n = 10; n < 16; ++n) s.give(n);
  ASSERT_EQ(s.tap(4, 0), "");
  ASSERT_EQ(s.tap(4, 5), "");
  EXPECT_THAT(s.log(), ElementsAre(EndsWith("pu_esc_item_get sts:-3")));
  EXPECT_GE(s.it(1).sts, 0);
  s.close_views();

  ASSERT_EQ(s.com().pu_esc_item_del(10), 0);
  ASSERT_EQ(s.tap(4, 5), "");
  EXPECT_GE(s.it(7).sts, 0);
  EXPECT_LT(s.it(1).sts, 0);
  EXPECT_EQ(s.act(4).click_bit_sts, 32);
  EXPECT_THAT(s.log(), IsEmpty());
}

// --- Cage --------------------------------------------------------------------------------------

TEST(Cage, KeyLockOpensOnlyWithTheKeySelectedAndTheKeyStays) {
  RuleScene s(0);  // cages 25 and 26 open with key item 3
  ASSERT_EQ(s.tap(25, 0), "");
  s.give(5);
  s.select(5);
  ASSERT_EQ(s.tap(25, 0), "");
  EXPECT_THAT(s.sounds(), ElementsAre("se_DoorNotOpen", "se_DoorNotOpen"));
  EXPECT_EQ(s.act(25).sts, 0);

  s.give(3);
  s.select(3);
  ASSERT_EQ(s.tap(25, 0), "");
  EXPECT_THAT(s.sounds(), ElementsAre("se_OpenMetal"));
  EXPECT_EQ(s.act(25).sts, 1);
  EXPECT_EQ(s.chip_shown(25), 1);
  EXPECT_EQ(s.cv().actv_itemNo, 3);
  EXPECT_GE(s.it(3).sts, 0);
  ASSERT_EQ(s.tap(26, 0), "");
  EXPECT_EQ(s.act(26).sts, 1);
}

TEST(Cage, ReleasePlaysOverTheWholePanelAndCountsOnce) {
  RuleScene s(0);
  s.give(3);
  s.select(3);
  ASSERT_EQ(s.tap(25, 0), "");
  s.sounds();
  ASSERT_EQ(s.tap(25, 1), "");
  EXPECT_THAT(s.sounds(), ElementsAre("se_Ending"));
  engine::Object& overlay = s.obj("Esc_MovieT1");
  EXPECT_EQ(overlay.parent(), s.com().pu_panel);
  EXPECT_EQ(overlay.size.x, s.com().pu_panel_UI_maxx - s.com().pu_panel_UI_minx);
  EXPECT_EQ(overlay.size.y, s.com().pu_panel_UI_maxy - s.com().pu_panel_UI_miny);
  EXPECT_EQ(overlay.world_position().x, s.com().pu_panel_UI_centerx);
  EXPECT_EQ(overlay.world_position().y, s.com().pu_panel_UI_centery);
  EXPECT_EQ(s.act(24).sts, 1);
  EXPECT_EQ(s.act(24).sts_tmp, 1);
  EXPECT_EQ(s.act(25).sts, 2);

  ASSERT_EQ(s.tap(25, 5), "");
  EXPECT_EQ(s.act(25).sts, 3);
  EXPECT_GE(s.it(4).sts, 0);
  EXPECT_EQ(s.act(24).sts, 1);
}

TEST(Cage, AnItemAlreadyHeldStopsTheTakingBeforeTheStateChanges) {
  RuleScene s(0);
  s.give(4);
  put_state(s, 25, 2);
  ASSERT_EQ(s.tap(25, 5), "");
  EXPECT_THAT(s.log(), ElementsAre(EndsWith("pu_esc_item_get sts:-1")));
  EXPECT_THAT(s.sounds(), IsEmpty());
  EXPECT_EQ(s.act(25).sts, 2);
  EXPECT_EQ(s.act(25).click_bit_sts, 0);
}

struct CodeCage {
  int stage, cage, input, counter;
  bool counter_redrawn;
};

class CageWithCode : public ::testing::TestWithParam<CodeCage> {};

// The code opens the input on click 8; the release raises the counter, which only some cages
// draw again at once.
TEST_P(CageWithCode, OpensWithItsCodeAndRedrawsTheCounterOnlyWhereTheTableSays) {
  const CodeCage c = GetParam();
  RuleScene s(c.stage);
  ASSERT_EQ(s.tap(c.cage, 8), "");
  EXPECT_EQ(s.cv().actv_inputNo, c.input);
  s.mgr().Button_InputExit();
  s.h.frames();
  ASSERT_EQ(s.tap(c.cage, 0), "");
  EXPECT_EQ(s.act(c.cage).sts, 0);

  s.solve(c.input);
  ASSERT_EQ(s.tap(c.cage, 0), "");
  ASSERT_EQ(s.tap(c.cage, 1), "");
  EXPECT_THAT(s.sounds(), ElementsAre("se_DoorNotOpen", "se_OpenMetal", "se_Ending"));
  EXPECT_EQ(s.act(c.counter).sts, 1);
  EXPECT_EQ(s.chip_shown(c.counter), c.counter_redrawn ? 1 : 0);
  EXPECT_EQ(s.act(c.cage).sts, 2);
}

INSTANTIATE_TEST_SUITE_P(Cages, CageWithCode,
                         ::testing::Values(CodeCage{1, 25, 1, 24, false}, CodeCage{1, 28, 7, 24, true},
                                           CodeCage{2, 28, 4, 24, true}, CodeCage{2, 29, 7, 23, false}));

// --- Stage clear -------------------------------------------------------------------------------

struct Exit {
  int stage, act, click, exit_state;  // the exit's click lies on the chip of exit_state
  int count24, count23;
  bool opens;
};

class StageExit : public ::testing::TestWithParam<Exit> {};

// The exits test their counters for equality: a count short of or beyond the number stays shut.
TEST_P(StageExit, OpensAtTheExactCountOnly) {
  const Exit e = GetParam();
  RuleScene s(e.stage);
  s.act(24).sts = static_cast<std::int8_t>(e.count24);
  s.act(23).sts = static_cast<std::int8_t>(e.count23);
  s.show_chip(e.act, e.exit_state);
  ASSERT_EQ(s.tap(e.act, e.click), "");
  EXPECT_EQ(s.shown("GameoverPanel"), e.opens);
  if (e.opens)
    EXPECT_THAT(s.sounds(), ElementsAre("se_Ending"));
  else
    EXPECT_THAT(s.sounds(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Exits, StageExit,
                         ::testing::Values(Exit{0, 19, 4, 1, 3, 0, true}, Exit{0, 19, 4, 1, 2, 0, false},
                                           Exit{0, 43, 2, 2, 3, 0, true}, Exit{0, 43, 2, 2, 4, 0, false},
                                           Exit{1, 19, 4, 1, 5, 0, true}, Exit{1, 19, 4, 1, 4, 0, false},
                                           Exit{1, 19, 4, 1, 6, 0, false}, Exit{2, 48, 7, 1, 4, 1, true},
                                           Exit{2, 48, 7, 1, 4, 0, false}, Exit{2, 48, 7, 1, 3, 1, false},
                                           Exit{2, 48, 7, 1, 5, 1, false}));

struct Progress {
  int stage, mygmlev;
  const char* stored;  // "-": nothing stored
};

class StageClearProgress : public ::testing::TestWithParam<Progress> {};

// "GmLev" rises only when the stage just cleared is the furthest one reached; the last stage
// stores nothing.
TEST_P(StageClearProgress, IsStoredOnlyFromTheFurthestStageReached) {
  const Progress p = GetParam();
  RuleScene s(p.stage);
  s.com().pu_mygmlev = p.mygmlev;
  const int exit = p.stage == 2 ? 48 : 19;
  const int click = p.stage == 2 ? 7 : 4;
  s.act(24).sts = static_cast<std::int8_t>(p.stage == 0 ? 3 : p.stage == 1 ? 5 : 4);
  s.act(23).sts = 1;
  s.show_chip(exit, 1);
  ASSERT_EQ(s.tap(exit, click), "");
  EXPECT_THAT(s.sounds(), ElementsAre("se_Ending"));
  EXPECT_TRUE(s.shown("GameoverPanel"));
  EXPECT_EQ(s.stored_progress(), p.stored);
  EXPECT_EQ(s.com().pu_mygmlev, p.mygmlev);
}

INSTANTIATE_TEST_SUITE_P(Stages, StageClearProgress,
                         ::testing::Values(Progress{0, 0, "1"}, Progress{0, 1, "-"}, Progress{0, 2, "-"},
                                           Progress{1, 1, "2"}, Progress{1, 0, "-"}, Progress{1, 2, "-"},
                                           Progress{2, 2, "-"}, Progress{2, 0, "-"}));

}  // namespace
}  // namespace game::rules_test
