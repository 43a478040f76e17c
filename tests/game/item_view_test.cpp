// Taps on the item view: a row's steps in order, a failed use up that stops before anything else,
// the rows of unusual shape (no condition but a use up, remove then gain, no sound) and areas of
// an item the view does not show.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/time/time.hpp"
#include "game/core/state_json.hpp"
#include "items_fixture.hpp"

namespace game::items_test {
namespace {

const char* const kDelCheck = "Esc_ItemClickBaseListener lo_clickrtn() ★★★Have To Check★★★ pu_esc_item_del sts:";
const char* const kGetCheck = "Esc_ItemClickBaseListener lo_clickrtn() ★★★Have To Check★★★ pu_esc_item_get sts:";

nlohmann::json state_of(StageScene& s) { return to_json(static_cast<const EscapeState&>(s.com())); }

// Opens the view on `item` and lets the panel slide in.
void view(StageScene& s, int item) {
  s.mgr().Button_ItemPanelShow(static_cast<std::int8_t>(item));
  s.settle();
}

TEST(ItemView, UsesUpTheSelectedItemAndAdvancesStateByState) {
  StageScene s;
  s.begin();
  s.hold({1, 2, 0});
  s.select(2);
  view(s, 1);

  ASSERT_EQ(s.h.tap("Item_Click_01_00/Item_Click_Area/Item_RI"), "");
  EXPECT_EQ(s.item(2).sts, -1);
  EXPECT_EQ(s.slot(1), -1);
  EXPECT_EQ(s.comvs().actv_itemNo, -1);
  EXPECT_EQ(s.item(1).sts, 1);
  EXPECT_EQ(s.h.sounds(), std::vector<std::string>{"se_Jya"});
  EXPECT_EQ(engine::time::scale(), 0);  // the view stays open
  EXPECT_TRUE(s.shown("ItemPanel"));

  // The view now shows state 1: the state-0 area is clipped away, the state-1 one takes the tap.
  EXPECT_NE(s.h.tap("Item_Click_01_00/Item_Click_Area/Item_RI"), "");
  s.select(0);
  ASSERT_EQ(s.h.tap("Item_Click_01_01/Item_Click_Area/Item_RI"), "");
  EXPECT_EQ(s.item(0).sts, -1);
  EXPECT_EQ(s.item(1).sts, 2);
  EXPECT_EQ(s.h.sounds(), std::vector<std::string>{"se_OpenMetal"});
  EXPECT_TRUE(s.h.log_lines().empty());
}

TEST(ItemView, AFailedUseUpLogsAndStopsBeforeAnyOtherStep) {
  StageScene s;
  s.begin();
  s.hold({1});
  s.comvs().actv_itemNo = 2;  // selected, yet not held
  view(s, 1);
  const nlohmann::json before = state_of(s);

  ASSERT_EQ(s.h.tap("Item_Click_01_00/Item_Click_Area/Item_RI"), "");
  EXPECT_EQ(s.h.log_lines(), std::vector<std::string>{std::string(kDelCheck) + "-1"});
  EXPECT_EQ(state_of(s), before);
  EXPECT_TRUE(s.h.sounds().empty());
}

struct Quiet {
  const char* what;
  int game;
  std::vector<int> held;  // in slot order
  int selected;
  int shown, shown_state;  // the item in the view and its picture state
  int area, area_state;    // the area tapped
  int counter_24;
};

void PrintTo(const Quiet& q, std::ostream* os) { *os << q.what; }

class ItemViewQuiet : public ::testing::TestWithParam<Quiet> {};

TEST_P(ItemViewQuiet, ChangesNothing) {
  const Quiet& q = GetParam();
  StageScene s;
  s.begin();
  s.comvs().actv_gameNo = static_cast<std::int8_t>(q.game);
  const std::string area = s.add_item_area(q.area, q.area_state);
  for (int n : q.held) s.hold({n});
  s.item(q.shown).sts = static_cast<std::int8_t>(q.shown_state);
  s.select(q.selected);
  s.stage().actsvs[24].sts = static_cast<std::int8_t>(q.counter_24);
  view(s, q.shown);
  const nlohmann::json before = state_of(s);

  // Straight to the listener: an area of an item not shown lies clipped away from the pointer.
  s.fire(area);
  EXPECT_EQ(state_of(s), before);
  EXPECT_TRUE(s.h.sounds().empty());
  EXPECT_TRUE(s.h.log_lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ItemViewQuiet,
                         ::testing::Values(Quiet{"AreaOfAnItemNotShown", 1, {5, 8, 0}, 0, 8, 0, 5, 0, 0},
                                           Quiet{"CounterNotAt3", 0, {3, 1}, 1, 3, 0, 3, 0, 2},
                                           Quiet{"CounterAbove3", 0, {5, 1}, 1, 5, 0, 5, 0, 4},
                                           Quiet{"Stage1WantsItem4NotItem2", 1, {1, 2}, 2, 1, 1, 1, 1, 0},
                                           Quiet{"NoRowForTheState", 2, {9, 2}, 2, 9, 3, 9, 3, 0}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(ItemView, TheCounterRowsKeepTheSelection) {
  StageScene s;
  s.begin();
  s.hold({3, 1});
  s.select(1);
  s.stage().actsvs[24].sts = 3;
  view(s, 3);
  ASSERT_EQ(s.h.tap("Item_Click_03_00/Item_Click_Area/Item_RI"), "");
  EXPECT_EQ(s.item(3).sts, 1);
  EXPECT_EQ(s.comvs().actv_itemNo, 1);
  EXPECT_EQ(s.h.sounds(), std::vector<std::string>{"se_Jya"});
}

TEST(ItemView, AnAppliedItemStaysHeldButIsUnselected) {
  StageScene s;
  s.begin();
  s.comvs().actv_gameNo = 1;
  const std::string area = s.add_item_area(2, 2);
  s.hold({3, 2});
  s.item(2).sts = 2;
  s.select(3);
  view(s, 2);
  ASSERT_EQ(s.h.tap(area), "");
  EXPECT_EQ(s.item(3).sts, 0);
  EXPECT_EQ(s.slot(0), 3);
  EXPECT_EQ(s.comvs().actv_itemNo, -1);
  EXPECT_EQ(s.item(2).sts, 3);
}

TEST(ItemView, Stage2UsesUpItem6WhetherSelectedOrNot) {
  StageScene s;
  s.begin();
  s.comvs().actv_gameNo = 2;
  const std::string area = s.add_item_area(5, 0);
  s.hold({5, 1});
  s.select(1);
  view(s, 5);

  // Item 6 not held: the check line ends in -1 and nothing else happens.
  ASSERT_EQ(s.h.tap(area), "");
  EXPECT_EQ(s.h.log_lines(), std::vector<std::string>{std::string(kDelCheck) + "-1"});
  EXPECT_EQ(s.item(5).sts, 0);
  EXPECT_EQ(s.comvs().actv_itemNo, 1);

  s.hold({6});
  ASSERT_EQ(s.h.tap(area), "");
  EXPECT_EQ(s.item(6).sts, -1);
  EXPECT_EQ(s.item(5).sts, 1);
  EXPECT_EQ(s.comvs().actv_itemNo, -1);
  EXPECT_EQ(s.h.sounds(), std::vector<std::string>{"se_Jya"});
}

struct TurnInto {
  int game;
  std::vector<std::string> sounds;
};

void PrintTo(const TurnInto& t, std::ostream* os) { *os << "stage " << t.game; }

class ItemViewTurnsInto8 : public ::testing::TestWithParam<TurnInto> {};

TEST_P(ItemViewTurnsInto8, Item5InState2LeavesItsSlotToItem8) {
  StageScene s;
  s.begin();
  s.comvs().actv_gameNo = static_cast<std::int8_t>(GetParam().game);
  const std::string area = s.add_item_area(5, 2);
  s.hold({0, 5, 3});
  s.item(5).sts = 2;
  s.select(0);
  view(s, 5);

  ASSERT_EQ(s.h.tap(area), "");
  EXPECT_EQ(s.item(5).sts, -1);
  EXPECT_EQ(s.slot(1), 8);  // item 5's old slot is the lowest empty one
  EXPECT_EQ(s.item(8).sts, 0);
  EXPECT_EQ(s.comvs().actv_zoom_itemNo, 8);
  EXPECT_EQ(s.comvs().actv_itemNo, -1);
  EXPECT_EQ(s.h.sounds(), GetParam().sounds);
}

INSTANTIATE_TEST_SUITE_P(Stages, ItemViewTurnsInto8, ::testing::Values(TurnInto{1, {"se_ItemGet"}}, TurnInto{2, {}}));

TEST(ItemView, AFailedGainAfterTheRemovalKeepsTheRemoval) {
  StageScene s;
  s.begin();
  s.comvs().actv_gameNo = 1;
  const std::string area = s.add_item_area(5, 2);
  s.hold({8, 5});
  s.item(5).sts = 2;
  s.select(8);
  view(s, 5);

  ASSERT_EQ(s.h.tap(area), "");
  EXPECT_EQ(s.h.log_lines(), std::vector<std::string>{std::string(kGetCheck) + "-1"});
  EXPECT_EQ(s.item(5).sts, -1);
  EXPECT_EQ(s.comvs().actv_itemNo, -1);
  EXPECT_EQ(s.comvs().actv_zoom_itemNo, 5);
  EXPECT_TRUE(s.h.sounds().empty());
}

}  // namespace
}  // namespace game::items_test
