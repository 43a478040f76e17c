// Step hints: how a tap's lasting change is named, when a named step counts as done, and which
// listed step the Hints panel picks for a stage record.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "game/stage/hint_steps.hpp"
#include "game/stage/step_hints.hpp"

namespace game {
namespace {

pu_EscVars fresh() {
  pu_EscVars st;
  for (auto& it : st.itemsvs) it.sts = it.sub_sts = it.itemtbl_no = -1;
  return st;
}

TEST(HintSteps, ATapIsNamedByWhatLastsFirstOfAll) {
  pu_EscVars before = fresh();
  struct Case {
    const char* name;
    void (*change)(pu_EscVars&);
    std::int8_t tapped;
  };
  const Case cases[] = {
      // A right code also marks the lock's click area used up: the code names the step.
      {"code 3", [](pu_EscVars& s) { s.inputsvs[3].sts = -1, s.actsvs[16].click_bit_sts = 1 << 8; }, 16},
      // An item taken from a box: the box's click area 5, not the item, so the step stays done
      // after the item is used up.
      {"act 13 click 5", [](pu_EscVars& s) { s.itemsvs[3].sts = 0, s.actsvs[13].click_bit_sts = 1 << 5; }, 13},
      {"take 8", [](pu_EscVars& s) { s.itemsvs[8].sts = 0; }, 40},
      {"act 25 state 2", [](pu_EscVars& s) { s.actsvs[25].sts = 2, s.actsvs[24].sts = 1; }, 25},
      {"act 44 state 2", [](pu_EscVars& s) { s.actsvs[44].sts = 2; }, 12},
      // Only a temporary view: nothing lasting, no step.
      {"", [](pu_EscVars& s) { s.actsvs[49].sts_tmp = 1; }, 49},
  };
  for (const Case& c : cases) {
    pu_EscVars after = before;
    c.change(after);
    EXPECT_EQ(hints::step_between(before, after, c.tapped), c.name);
  }
  pu_EscVars held = fresh();
  held.itemsvs[1].sts = 0;
  pu_EscVars raised = held;
  raised.itemsvs[1].sts = 1;
  raised.itemsvs[2].sts = -1;
  EXPECT_EQ(hints::step_between(held, raised, 40), "item 1 state 1");
}

TEST(HintSteps, DoneStepsStayDoneAsStatesMoveOn) {
  pu_EscVars st = fresh();
  EXPECT_FALSE(hints::step_done("act 25 state 1", st));
  st.actsvs[25].sts = 3;  // opened, released, emptied
  EXPECT_TRUE(hints::step_done("act 25 state 1", st));
  st.actsvs[30].sts = -9;  // gone for good
  EXPECT_TRUE(hints::step_done("act 30 state 2", st));
  EXPECT_TRUE(hints::step_done("act 30 state -9", st));
  EXPECT_FALSE(hints::step_done("act 31 state -9", st));
  st.actsvs[19].click_bit_sts = 1 << 9;
  EXPECT_TRUE(hints::step_done("act 19 click 9", st));
  EXPECT_FALSE(hints::step_done("act 19 click 8", st));
  EXPECT_FALSE(hints::step_done("clear", st));
  EXPECT_FALSE(hints::step_done("act 99 state 1", st));  // a number out of range is never done
}

TEST(StepHintsPanel, NeedsTheFirstListedStepNotDoneYet) {
  StepHints h;
  h.configure(nlohmann::json::parse(R"({"steps": [
      {"step": "act 3 state 1", "optional": true, "nudge": "o", "place": "o", "answer": "o"},
      {"step": "code 0", "nudge": "n0", "place": "p0", "answer": "a0"},
      {"step": "take 4", "nudge": "n1", "place": "p1", "answer": "a1"},
      {"step": "act 42 state 1", "nudge": "n2", "place": "p2", "answer": "a2"},
      {"step": "code 2", "nudge": "n3", "place": "p3", "answer": "a3"},
      {"step": "clear", "nudge": "n4", "place": "p4", "answer": "a4"}]})"));
  pu_EscVars st = fresh();
  EXPECT_EQ(h.needed(st), 1u);  // the optional step is never asked for
  // Done out of order: a later code first leaves the earlier steps to do, the item's too.
  st.inputsvs[2].sts = -1;
  EXPECT_EQ(h.needed(st), 1u);
  st.inputsvs[0].sts = -1;
  h.observe(st);
  EXPECT_EQ(h.needed(st), 2u);
  st.itemsvs[4].sts = 0;
  h.observe(st);
  EXPECT_EQ(h.needed(st), 3u);
  // The item used up by the next step: its own step has served.
  st.itemsvs[4].sts = -1;
  st.actsvs[42].sts = 1;
  EXPECT_EQ(h.needed(st), 5u);
  EXPECT_EQ(h.text(5, 0), "Hint: n4\n");
  EXPECT_EQ(h.text(5, 2), "Hint: n4\nWhere: p4\nAnswer: a4\n");
}

// The Hints panel of a built stage scene, as the builder configured it.
nlohmann::json built_step_hints(const std::string& scene) {
  std::ifstream in(std::string(ESCAPE_CONTENT_DIR) + "/Scenes/" + scene + ".json");
  const nlohmann::json j = nlohmann::json::parse(in);
  nlohmann::json found;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
    if (o.is_object() && o.value("type", "") == "StepHints") found = o;
    if (o.is_object() || o.is_array())
      for (const auto& v : o) walk(v);
  };
  walk(j);
  return found;
}

// Stage 1 with the blue cage emptied of its bird, its folded paper still inside, and six or seven
// items held: a take cannot be made into a full inventory, so the panel moves on to a step that
// can be made, and comes back to the take once a slot is free.
TEST(StepHintsPanel, NamesAStepThatCanBeMadeNow) {
  StepHints h;
  h.configure(built_step_hints("Game01"));
  ASSERT_FALSE(h.steps.empty());
  pu_EscVars st = fresh();
  for (int k : {0, 1, 2, 3, 4, 5, 7, 8}) st.inputsvs[static_cast<std::size_t>(k)].sts = -1;
  st.actsvs[25].sts = 2;  // open, the bird gone, its door used up
  st.actsvs[25].click_bit_sts = 1 << 1;
  for (int act : {0, 1, 10, 15}) st.actsvs[static_cast<std::size_t>(act)].click_bit_sts = 1 << 5;  // emptied
  for (int n : {2, 3, 4, 5, 6, 7}) st.itemsvs[static_cast<std::size_t>(n)].sts = 0;
  auto named = [&] { return h.steps[h.needed(st, StepHints::never_seen())].step; };
  h.model_stage(1, st, 7);
  EXPECT_EQ(named(), "act 25 click 5");  // a slot is free: take the folded paper
  st.itemsvs[9].sts = 0;
  EXPECT_EQ(named(), "item 2 state 1");  // full: cut the parcel's string with the scissors
  st.itemsvs[4].sts = -1;
  EXPECT_EQ(named(), "act 25 click 5");
  // Without the stage's tables the list alone decides.
  StepHints unmodelled;
  unmodelled.configure(built_step_hints("Game01"));
  st.itemsvs[4].sts = 0;
  EXPECT_EQ(unmodelled.steps[unmodelled.needed(st, StepHints::never_seen())].step, "act 25 click 5");
}

}  // namespace
}  // namespace game
