// What the rule tables say about their codes: which code inputs the solver may enter before any
// other lasting step, read from the footprints of the steps and conditions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/rules/rule_table.hpp"

namespace game::rules {
namespace {

using ::testing::ElementsAre;

std::vector<int> codes_of(const Rules& rules, const ItemViewRules& view = {}) {
  std::vector<int> out;
  for (auto& [k, openers] : codes_entered_first(rules, view)) out.push_back(k);
  return out;
}

TEST(CodesEnteredFirst, TheStagesCodesOfBoxesAndExitsButNotOfCagesThatMove) {
  // A cage's opener changes state when it opens, and stage 2's action 27 is such a cage: their
  // codes (stage 1's 7, stage 2's 6 and 7) wait their turn like any other step.
  EXPECT_THAT(codes_of(stage0_rules(), stage0_item_view_rules()), ElementsAre(0, 1, 2, 3, 4, 5, 6, 8));
  EXPECT_THAT(codes_of(stage1_rules(), stage1_item_view_rules()), ElementsAre(0, 1, 2, 3, 4, 5, 6, 8));
  EXPECT_THAT(codes_of(stage2_rules(), stage2_item_view_rules()), ElementsAre(0, 1, 2, 3, 4, 5, 8, 9));
  // Stage 1's code 1 opens cage 25 too, but only box 12 can always open it again.
  auto openers = codes_entered_first(stage1_rules(), stage1_item_view_rules()).at(1);
  ASSERT_EQ(openers.size(), 1u);
  EXPECT_EQ(openers[0].act, 12);
  EXPECT_EQ(openers[0].click, 8);
}

TEST(CodesEnteredFirst, ACodeWhoseSolvingWouldChangeOrLoseAnotherStepIsNotEnteredFirst) {
  const Steps lasting{set_state(1)};
  const Step bare = [](Tap&) { return Flow::kGoOn; };
  struct Case {
    const char* what;
    Rules rules;
    ItemViewRules view;
  };
  const Case cases[] = {
      {"a lasting row below the one that reads the code",
       table({code_locked_box(3, 0, 0), on(5, 0, input_solved(0), lid_open("x")), on(5, 0, otherwise, lasting)}),
       {}},
      {"an item view row that reads the code", code_locked_box(3, 0, 0), {{1, 0, input_solved(0), {raise_item(1, 1)}}}},
      {"the opener's state set by its own row", table({code_locked_box(3, 0, 0), on(3, 2, always, lasting)}), {}},
      {"the opener's state counted by another action",
       table({code_locked_box(3, 0, 0), on(6, 0, always, {count_up(3)})}),
       {}},
      {"the opener's click read as used up",
       table({code_locked_box(3, 0, 0), on(3, 2, click_bit_set(8), nothing)}),
       {}},
      {"the opener's click marked used up",
       table({code_locked_box(3, 0, 0), on(3, 2, always, {set_click_bit(8)})}),
       {}},
      {"a step at the opener that tells nothing of itself",
       table({code_locked_box(3, 0, 0), on(3, 2, always, {bare})}),
       {}},
      {"the opener's row behind a condition", on(3, 8, item_selected(2), {open_input(0)}), {}},
      {"the opener's click lasting something too", on(3, 8, always, {open_input(0), take_item(4)}), {}},
  };
  for (const Case& c : cases) EXPECT_THAT(codes_of(c.rules, c.view), ElementsAre()) << c.what;
  // The same box alone, and with rows that change nothing lasting below the code's row, is fine.
  EXPECT_THAT(codes_of(code_locked_box(3, 0, 0)), ElementsAre(0));
  EXPECT_THAT(codes_of(table({code_locked_box(3, 0, 0), on(5, 0, input_solved(0), lasting),
                              on(5, 0, otherwise, {sound("x"), show_chip(1)})})),
              ElementsAre(0));
}

}  // namespace
}  // namespace game::rules
