// How the Hints panel fares in every state the solver reaches. At each state the panel names one
// step (the first listed one not yet done); that step must be one the player can make next from
// there, wherever in the same lasting state the player stands. How often it is also the first
// lasting step of a cheapest way to the clear is counted.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/core/esc_state.hpp"
#include "game/stage/step_hints.hpp"

namespace app {

class HintCheck {
 public:
  explicit HintCheck(const game::StepHints& hints) : hints_(hints) {}

  // The state `node` is looked at, with `record` its stage record and `lasting` the key of its
  // lasting part; `parent` is the state it was reached from on its cheapest way (-1 at the start),
  // looked at before it. The items seen along that way stand for the play's history.
  void looked_at(int node, int parent, std::uint64_t lasting, const game::pu_EscVars& record);
  // A tap from a state of that lasting part made this lasting step (followed by the search or not).
  void made(std::uint64_t lasting, const std::string& step);
  // A cheapest way from `node` to the clear begins with this lasting step.
  void first_on_cheapest(int node, const std::string& step);

  // Prints what was found; gives the states at which the panel named a step that cannot be made
  // next (one per lasting state), none when all is well.
  std::vector<int> report() const;
  // For such a state: the step the panel names and those that can be made next.
  std::string why(int node) const;

 private:
  std::string hint_name(std::size_t index) const;

  const game::StepHints& hints_;
  std::vector<game::StepHints::Seen> seen_;  // per node: the items seen on its way in
  std::vector<std::int16_t> hint_;           // per node: the panel's step, -1 until looked at
  std::vector<std::uint64_t> lasting_;       // per node
  std::map<std::uint64_t, std::set<std::string>> made_;
  std::map<std::pair<std::uint64_t, game::StepHints::Seen>, std::int16_t> answers_;
  std::vector<std::set<std::string>> cheapest_;  // per node
};

}  // namespace app
