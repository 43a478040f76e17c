// The Hints panel's step hint: the stage lists the steps of its way through in order, each with
// three texts (a nudge, the place, the answer). When the panel opens it shows the nudge of the
// first step the player has not done yet and can make now, from where the player stands; "More"
// shows the place, then the answer. What can be made now comes from the stage's rule tables run
// on a copy of the escape state (game/rules/eager_steps.hpp: each row that can run, its effects
// in order), with where each action stands and on which chip each click area lies as the scene
// was built; that takes well under a millisecond, so the hint is ready in the frame in which the
// panel opens.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "game/core/esc_state.hpp"

namespace game {

class ComObj;
namespace rules {
class EagerSteps;
}

class StepHints : public engine::Behaviour {
 public:
  struct Step {
    std::string step;  // a step name as hints::step_done reads it
    std::string nudge, place, answer;
    bool optional = false;  // a step off the way out: listed, never asked for
  };
  std::vector<Step> steps;

  StepHints();
  ~StepHints() override;
  void configure(const nlohmann::json& j) override;
  void update() override;

  // Reads the current stage's rule tables, so that `needed` knows what can be made now; until
  // then (or for a stage whose tables do not tell what each row does) it goes by the list alone.
  void model_stage(const ComObj& com);
  // The same for stage number `stage` with its record `st` and `slots` inventory slots.
  void model_stage(std::int8_t stage, const pu_EscVars& st, int slots);

  // Per item: the furthest picture it has been held in so far in this play, -1 for never.
  using Seen = std::array<std::int8_t, 20>;
  static Seen never_seen() {
    Seen a;
    a.fill(-1);
    return a;
  }
  // The items held now and their pictures, added to what was seen before.
  static void observe(const pu_EscVars& stage, Seen& seen);
  void observe(const pu_EscVars& stage) { observe(stage, best_); }  // called every frame
  // The index of the step the stage record needs next, with `seen` the items held so far: the
  // first listed step not done that can be made now, else the first not done; steps.size() when
  // all are done.
  std::size_t needed(const pu_EscVars& stage, const Seen& seen) const;
  std::size_t needed(const pu_EscVars& stage) const { return needed(stage, best_); }
  // The panel's text for a step at level 0 (nudge), 1 (place) or 2 (answer).
  std::string text(std::size_t step, int level) const;
  // "More": the next level of the same step.
  void Button_HintMore();

 private:
  void show();
  bool was_open_ = false;
  Seen best_ = never_seen();
  // From the scene: the room of each action and the chips of each click area.
  std::map<std::pair<int, int>, std::vector<int>> chips_;
  std::map<int, int> room_of_act_;
  std::unique_ptr<rules::EagerSteps> model_;
  bool modelled_ = false;
  std::size_t step_ = 0;
  int level_ = 0;
};

}  // namespace game
