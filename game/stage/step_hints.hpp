// The Hints panel's step hint: the stage lists the steps of its way through in order, each with
// three texts (a nudge, the place, the answer). When the panel opens it shows the nudge of the
// first step the player has not done yet; "More" shows the place, then the answer. Finding the
// step reads a few numbers of the escape state per listed step, so it is ready in the frame in
// which the panel opens.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "game/core/esc_state.hpp"

namespace game {

class StepHints : public engine::Behaviour {
 public:
  struct Step {
    std::string step;  // a step name as hints::step_done reads it
    std::string nudge, place, answer;
    bool optional = false;  // a step off the way out: listed, never asked for
  };
  std::vector<Step> steps;

  void configure(const nlohmann::json& j) override;
  void update() override;

  // Notes the items held and their pictures; called every frame.
  void observe(const pu_EscVars& stage);
  // The index of the step the stage record needs next; steps.size() when all are done.
  std::size_t needed(const pu_EscVars& stage) const;
  // The panel's text for a step at level 0 (nudge), 1 (place) or 2 (answer).
  std::string text(std::size_t step, int level) const;
  // "More": the next level of the same step.
  void Button_HintMore();

 private:
  void show();
  bool was_open_ = false;
  std::array<std::int8_t, 20> best_ = filled(-1);  // per item: the furthest picture held so far
  static std::array<std::int8_t, 20> filled(std::int8_t v) {
    std::array<std::int8_t, 20> a;
    a.fill(v);
    return a;
  }
  std::size_t step_ = 0;
  int level_ = 0;
};

}  // namespace game
