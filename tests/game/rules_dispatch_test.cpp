// The action tap: the numbers read from the names, the last click, the dispatch on the stage,
// the gate on a gone action and the guard around a bad name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rules_fixture.hpp"

namespace game::rules_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(RuleDispatch, TapRecordsTheClickAndRunsTheStagesRule) {
  RuleScene s(0);
  ASSERT_EQ(s.tap(13, 8), "");
  EXPECT_EQ(s.cv().last_click_actNo, 13);
  EXPECT_EQ(s.cv().last_click_clickNo, 8);
  // Box 13 of stage 0 is locked by input 0.
  EXPECT_EQ(s.cv().actv_inputNo, 0);
  EXPECT_TRUE(s.shown("InputPanel"));
}

TEST(RuleDispatch, TheSameActionFollowsTheTableOfTheStagePlayed) {
  // Action 40, click 0, nothing selected: nothing in stage 0, a look inside in stage 1.
  {
    RuleScene s(0);
    ASSERT_EQ(s.tap(40, 0), "");
    EXPECT_THAT(s.sounds(), IsEmpty());
    EXPECT_EQ(s.act(40).sts_tmp, 0);
  }
  {
    RuleScene s(1);
    ASSERT_EQ(s.tap(40, 0), "");
    EXPECT_THAT(s.sounds(), ElementsAre("se_Jya"));
    EXPECT_EQ(s.act(40).sts_tmp, 1);
    EXPECT_EQ(s.chip_shown(40), 1);
  }
}

TEST(RuleDispatch, AGoneActionDoesNothingButStillRecordsTheClick) {
  RuleScene s(0);
  s.solve(0);
  s.act(13).sts = -1;
  s.fire(13, 0);
  EXPECT_THAT(s.sounds(), IsEmpty());
  EXPECT_EQ(s.act(13).sts_tmp, 0);
  EXPECT_EQ(s.cv().last_click_actNo, 13);
  EXPECT_EQ(s.cv().last_click_clickNo, 0);
}

TEST(RuleDispatch, ActionsWithoutRulesAndStagesWithoutTablesDoNothing) {
  RuleScene s(0);
  // Action 24 is only the counter of stage 0.
  ASSERT_EQ(s.tap(24, 0), "");
  EXPECT_EQ(s.cv().last_click_actNo, 24);
  EXPECT_THAT(s.sounds(), IsEmpty());
  // A stage number without a table: the click is still recorded.
  s.solve(0);
  s.cv().actv_gameNo = 3;
  s.fire(13, 0);
  EXPECT_EQ(s.cv().last_click_actNo, 13);
  EXPECT_EQ(s.cv().last_click_clickNo, 0);
  EXPECT_THAT(s.sounds(), IsEmpty());
}

struct BadName {
  const char* window;
  const char* area;
};

class RuleDispatchBadNames : public ::testing::TestWithParam<BadName> {};

// A name that gives no number ends the tap before anything is stored.
TEST_P(RuleDispatchBadNames, EndTheTapAndKeepTheLastClick) {
  RuleScene s(0);
  s.solve(0);
  ASSERT_EQ(s.tap(24, 3), "");  // a known last click
  engine::Object& area = s.obj(RuleScene::click_path(13, 0));
  area.parent()->parent()->set_name(GetParam().window);
  area.set_name(GetParam().area);
  s.fire(area);
  EXPECT_EQ(s.cv().last_click_actNo, 24);
  EXPECT_EQ(s.cv().last_click_clickNo, 3);
  EXPECT_THAT(s.sounds(), IsEmpty());
  EXPECT_EQ(s.act(13).sts_tmp, 0);
}

INSTANTIATE_TEST_SUITE_P(Names, RuleDispatchBadNames,
                         ::testing::Values(BadName{"Act013_Mask", "Click0_RI"},  // one digit: "0_"
                                           BadName{"Act13_Mask", "Click00_RI"},  // two digits: "13_"
                                           BadName{"ActABC_Mask", "Click00_RI"},
                                           BadName{"Act200_Mask", "Click00_RI"},  // beyond 8 bits
                                           BadName{"Act013_Mask", "Click"}));     // too short

TEST(RuleDispatch, AClickAreaWithoutAWindowAboveItEndsTheTap) {
  RuleScene s(0);
  engine::Object& area = s.obj(RuleScene::click_path(13, 0));
  area.set_parent(nullptr, true);
  s.fire(area);
  EXPECT_EQ(s.cv().last_click_actNo, -1);
  EXPECT_THAT(s.sounds(), IsEmpty());
}

}  // namespace
}  // namespace game::rules_test
