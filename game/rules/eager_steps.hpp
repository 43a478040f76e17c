// Eager steps: the lasting steps that the solver may make before any other at a state, read from
// the stage's tables and what the scene adds to them (which click areas it has, and on which chip
// of its action each shows). A step is eager at a state when, on every way from there, no other
// step can keep it from being made or change what it does, it keeps no other step from being
// made nor changes what one does, and so it commutes with every other step. The README's solver
// section gives the argument; this file finds the steps.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/core/esc_state.hpp"
#include "game/rules/rule_table.hpp"

namespace game::rules {

// What the scene adds to a stage's tables.
struct SceneClicks {
  // (action, click) -> the chips of the action on whose picture that click area lies; an area
  // that the scene does not have is not listed.
  std::map<std::pair<int, int>, std::vector<int>> chips;
  int slots = 7;           // inventory slots
  std::set<int> answered;  // the code inputs that have an answer
  // The room each action stands in, and the rooms the arrows join both ways to the first room:
  // a step elsewhere counts only where a row that takes the player there runs.
  std::map<int, int> room_of_act;
  std::set<int> joined_rooms;
};

class EagerSteps {
 public:
  EagerSteps(const Rules& rules, const ItemViewRules& item_view_rules, SceneClicks scene);
  ~EagerSteps();

  // False where a row of the tables does not tell what it does (a step or condition made from a
  // bare function): then no step is eager.
  bool usable() const { return usable_; }

  // The step to make before any other lasting step at this record, or -1. It depends on the
  // lasting part of the record only (action states, used-up clicks, items, solved codes).
  int eager_at(const pu_EscVars& st) const;

  // The step a tap makes at this record at rest with `selected` held selected: a row of the
  // action's click, or with `answered` the solving of the code that the click's panel asks; -1
  // for a tap that runs no row.
  int step_of_tap(const pu_EscVars& st, int act, int click, int selected, bool answered) const;
  // The step a tap in the item view of `item` makes, or -1.
  int step_of_view(const pu_EscVars& st, int item, int selected) const;
  // The step a move into `room` makes by itself (entering room 1 moves action 44 on), or -1.
  int step_of_entering(const pu_EscVars& st, int room) const;

  // How the step reads in the solver's report: "act 25 click 0 row 21", "view 1/0", "code 7".
  std::string name(int step) const;

  // What one step can do from this record at rest, as far as the tables tell: for each step that
  // can be made now (its area shows or a lid on the same action uncovers it, the player can get
  // to it, its condition holds with the item it wants selected, no row above it for the same
  // tap holds), the record after it, its effects run in order as the game runs them (a take
  // into a full inventory ends the row). The Hints panel names these with hints::step_between.
  struct Outcome {
    pu_EscVars after;
    int act = -1;          // the tapped action, -1 for the item view or entering a room
    bool cleared = false;  // it shows the stage-clear panel
  };
  std::vector<Outcome> outcomes_now(const pu_EscVars& st) const;

  struct Unit;  // one step: a row, an item view row, a code's solving, entering room 1

 private:
  struct Env;
  bool enabled_now(const Unit& u, const pu_EscVars& st, int selected) const;
  template <class Opens>
  bool shows_with(const Unit& u, int s, Opens opens) const;
  // Whether the player can walk to the unit's area: its room is joined by arrows, or a row in such
  // a room that `runs` says runs takes the player there.
  template <class Runs>
  bool within_reach(const Unit& u, Runs runs) const;
  bool possible(const Unit& u, const Env& e) const;
  // Whether it changed what can happen (the highest value of an action left aside).
  bool apply(const Unit& u, Env& e) const;
  Env reach(const pu_EscVars& st, int excluded) const;
  // `all`: what can happen from the record on every way (reach with nothing left out).
  bool eager(int a, const pu_EscVars& st, const Env& all) const;

  std::vector<Unit> units_;
  SceneClicks scene_;
  bool usable_ = true;
  bool makes_room_ = false;  // some row lets go of a spent item when the inventory is full
  // Action -> the states from which each of its click areas can show: state -> chips it can show.
  std::map<std::pair<int, int>, std::vector<int>> chips_from_;
  mutable std::unordered_map<std::string, int> cache_;
};

}  // namespace game::rules
