// Which lasting step the solver may make before any other, read from a small stage's rows: a
// code box with a key, cages the key opens, a door that counts the birds set free.
#include <gtest/gtest.h>

#include "game/rules/eager_steps.hpp"

namespace game::rules {
namespace {

const ReleaseOf bird{"bird", 24, counter_not_redrawn};

// The areas of a box (lid shut: 0 and 8; open: 1 and 5), of a cage (shut: 0; open: 1; empty: 5)
// and of the door's click 2.
SceneClicks scene_of(std::initializer_list<int> boxes, std::initializer_list<int> cages) {
  SceneClicks s;
  for (int b : boxes) {
    s.chips[{b, 0}] = {0};
    s.chips[{b, 8}] = {0};
    s.chips[{b, 1}] = {1};
    s.chips[{b, 5}] = {1};
  }
  for (int c : cages) {
    s.chips[{c, 0}] = {0};
    s.chips[{c, 1}] = {1};
    s.chips[{c, 5}] = {2};
  }
  s.chips[{43, 2}] = {0};
  s.answered = {0};
  for (auto& [area, chips] : s.chips) s.room_of_act[area.first] = 0;
  s.joined_rooms = {0};
  return s;
}

// A record at the start: nothing held, no code solved.
pu_EscVars start() {
  pu_EscVars st;
  for (itemsVars& i : st.itemsvs) i.sts = -1;
  return st;
}

void hold(pu_EscVars& st, int item) { st.itemsvs.at(static_cast<std::size_t>(item)).sts = 0; }

TEST(EagerSteps, AKeyTakenOpensItsCageAndTheBirdGoesFreeWhileTheDoorCannotBeOvershot) {
  const Rules rules = table(
      {code_locked_box(13, 0, 3), cage(25, key_lock(3), 4, bird), on(43, 2, action_in_state(24, 1), stage_clear())});
  const EagerSteps eager(rules, {}, scene_of({13}, {25}));
  ASSERT_TRUE(eager.usable());

  pu_EscVars st = start();
  EXPECT_EQ(eager.name(eager.eager_at(st)), "code 0");
  st.inputsvs[0].sts = -1;
  EXPECT_EQ(eager.name(eager.eager_at(st)), "act 13 click 5 row 3");
  hold(st, 3);
  st.actsvs[13].click_bit_sts = 1 << 5;
  EXPECT_EQ(eager.name(eager.eager_at(st)), "act 25 click 0 row 5");
  st.actsvs[25].sts = 1;
  EXPECT_EQ(eager.name(eager.eager_at(st)), "act 25 click 1 row 7");
  st.actsvs[25].sts = 2;
  st.actsvs[24].sts = 1;
  EXPECT_EQ(eager.name(eager.eager_at(st)), "act 25 click 5 row 8");
}

TEST(EagerSteps, AStepThatAnotherCouldLoseOrChangeWaitsItsTurn) {
  struct Case {
    const char* what;
    Rules rules;
    SceneClicks scene;
    pu_EscVars st;
  };
  // Two cages open and a door that opens at exactly one bird: the second release would shut it.
  pu_EscVars two_open = start();
  hold(two_open, 3);
  two_open.actsvs[25].sts = two_open.actsvs[26].sts = 1;
  // Eight items to take and seven slots: the inventory may fill.
  Rules eight_boxes;
  for (int b = 0; b < 8; ++b) eight_boxes = table({eight_boxes, code_locked_box(b, 0, static_cast<std::int8_t>(b))});
  pu_EscVars solved = start();
  solved.inputsvs[0].sts = -1;
  // The gear, held, puts the crank away when it goes in: taking the crank first would change that.
  pu_EscVars gear_held = solved;
  hold(gear_held, 9);
  const Case cases[] = {
      {"a second release that can shut the door",
       table({cage(25, key_lock(3), 4, bird), cage(26, key_lock(3), 4, bird),
              on(43, 2, action_in_state(24, 1), stage_clear())}),
       scene_of({}, {25, 26}), two_open},
      {"a take that can fill the inventory", eight_boxes, scene_of({0, 1, 2, 3, 4, 5, 6, 7}, {}), solved},
      {"a take whose item another row may put away",
       table({code_locked_box(13, 0, 3), on(40, 3, item_selected(9), {use_up(9), set_state(4), discard(3)})}),
       [] {
         SceneClicks s = scene_of({13}, {});
         s.chips[{40, 3}] = {0};
         s.room_of_act[40] = 0;
         return s;
       }(),
       gear_held},
  };
  for (const Case& c : cases) {
    const EagerSteps eager(c.rules, {}, c.scene);
    EXPECT_EQ(eager.name(eager.eager_at(c.st)), "none") << c.what;
  }
  // Seven items for seven slots: every take finds one.
  Rules seven_boxes;
  for (int b = 0; b < 7; ++b) seven_boxes = table({seven_boxes, code_locked_box(b, 0, static_cast<std::int8_t>(b))});
  const EagerSteps seven(seven_boxes, {}, scene_of({0, 1, 2, 3, 4, 5, 6}, {}));
  EXPECT_EQ(seven.name(seven.eager_at(solved)), "act 0 click 5 row 3");
}

TEST(EagerSteps, NoStepIsEagerWhereARowDoesNotTellWhatItDoes) {
  const Step bare = [](Tap&) { return Flow::kGoOn; };
  const EagerSteps eager(table({code_locked_box(13, 0, 3), on(40, 0, always, {bare})}), {}, scene_of({13}, {}));
  EXPECT_FALSE(eager.usable());
  EXPECT_EQ(eager.eager_at(start()), -1);
}

TEST(EagerSteps, ATapMakesTheRowItsSelectionAndTheRecordPick) {
  const Rules rules = cage(25, key_lock(3), 4, bird);
  const EagerSteps eager(rules, {}, scene_of({}, {25}));
  pu_EscVars st = start();
  hold(st, 3);
  EXPECT_EQ(eager.name(eager.step_of_tap(st, 25, 0, 3, false)), "act 25 click 0 row 0");
  EXPECT_EQ(eager.name(eager.step_of_tap(st, 25, 0, -1, false)), "act 25 click 0 row 1");
  st.actsvs[25].sts = -9;
  EXPECT_EQ(eager.step_of_tap(st, 25, 0, 3, false), -1) << "a gone action takes no tap";
}

}  // namespace
}  // namespace game::rules
