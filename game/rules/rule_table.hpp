// Rule tables: rows of (action, click, condition, steps), the reaction patterns that recur across
// the three stages as ready-made groups of rows, and the run of a table for one tap.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "game/rules/rule_steps.hpp"

namespace game::rules {

// One row: for a tap on click `click` of action `act` whose condition holds, the steps in order.
struct Rule {
  std::int8_t act;
  std::int8_t click;
  Condition when;
  Steps steps;
};
using Rules = std::vector<Rule>;

// One row of the item view: for a tap on the area of picture state `state` of the shown item
// `item` whose condition holds, the steps in order. The tap has no action.
struct ItemViewRule {
  std::int8_t item;
  std::int8_t state;
  Condition when;
  Steps steps;
};
using ItemViewRules = std::vector<ItemViewRule>;

// The action or click numbers of one table row: one number, or several ("4, 5, 6").
struct Numbers {
  // Implicit on purpose: a row names a single action or click as a plain number.
  Numbers(int n) : values{static_cast<std::int8_t>(n)} {}
  Numbers(std::initializer_list<int> ns) {
    for (int n : ns) values.push_back(static_cast<std::int8_t>(n));
  }
  std::vector<std::int8_t> values;
};

// One table row, for each of its actions and clicks.
Rules on(Numbers acts, Numbers clicks, Condition when, Steps steps);
// A stage table: its rows in the order written. For a tap, the first row of the tapped action
// and click whose condition holds is the one that runs.
Rules table(std::initializer_list<Rules> rows);

// --- Patterns ----------------------------------------------------------------------------------

// Code-locked box (input k, item n): opens on click 0 once input k is solved, closes on click 1,
// yields item n on click 5, opens the code input on click 8. `click5` replaces the taking of the
// item where a stage does more on that click.
Rules code_locked_box(Numbers acts, std::int8_t k, std::int8_t n);
Rules code_locked_box(Numbers acts, std::int8_t k, std::int8_t n, Steps click5);

// Plain lid (sounds x, y): opened to chip 1 with sound x, closed to chip 0 with sound y. The
// stage tables spell their lids out row by row; the box pattern is built on the same two halves.
Steps lid_open(std::string x);
Steps lid_close(std::string y);

// What opens a cage: a solved code input, or a key item held selected (the key stays selected,
// so one key opens several cages).
struct Lock {
  enum class Kind { kCode, kKey };
  Kind kind;
  std::int8_t number;
};
Lock code_lock(std::int8_t input);
Lock key_lock(std::int8_t item);

// The release of a cage: picture p over the panel, counted in action m; some cages draw the
// counter again right after it has been raised.
enum class CounterRedraw { kNo, kYes };
inline constexpr CounterRedraw counter_not_redrawn = CounterRedraw::kNo;
inline constexpr CounterRedraw counter_redrawn = CounterRedraw::kYes;
struct ReleaseOf {
  std::string picture;
  std::int8_t counter;
  CounterRedraw redraw;
};

// Cage (lock, release, item n): unlocked by click 0, released by click 1, yields item n on
// click 5; a code lock also opens its input on click 8.
Rules cage(Numbers acts, Lock lock, std::int8_t n, ReleaseOf release_of);

// Stage clear: the ending sound, the progress record (stages 0 and 1), the stage-clear panel.
Steps stage_clear();

// --- Running -----------------------------------------------------------------------------------

// Handles one tap with a stage's table: nothing for an action the table does not name, nothing
// for an action that is gone (negative state), else the first row of the click whose condition
// holds, its steps in order until one ends the row.
void run_rules(const Rules& rules, Tap& tap);

// Handles one tap on the item view: the row of the shown item and the tapped area's picture
// state, if the table has one and its condition holds, its steps in order until one ends the row.
void run_item_view_rules(const ItemViewRules& rules, std::int8_t item, std::int8_t state, Tap& tap);

// The tables of the game's three stages (their rows in game/rules/stage*_rules.cpp).
const Rules& stage0_rules();
const Rules& stage1_rules();
const Rules& stage2_rules();
const ItemViewRules& stage0_item_view_rules();
const ItemViewRules& stage1_item_view_rules();
const ItemViewRules& stage2_item_view_rules();
// --- What the tables say about codes ------------------------------------------------------------

// The code inputs whose solving commutes with every other lasting change and that can always be
// entered while unsolved: for input k,
// - some action's click opens its panel in a row of that click whose steps last nothing else, and
//   nothing ever changes that action's state or marks that click used up (solving it does);
// - where a row reads input k, the rows after it for the same tap change nothing that lasts, so
//   solving k turns no lasting change into another, and none of the item view's rows read it.
// The solver enters such a code before any other lasting step (see the README's solver section).
// Gives each such input's openers that can always be used again: (action, click).
struct Opener {
  std::int8_t act;
  std::int8_t click;
};
std::map<std::int8_t, std::vector<Opener>> codes_entered_first(const Rules& rules,
                                                               const ItemViewRules& item_view_rules);

// The action rules of a stage number; nullptr for a number that is no stage.
const Rules* rules_of_stage(std::int8_t stage);

}  // namespace game::rules
