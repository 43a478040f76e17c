#include "game/stage/step_hints.hpp"

#include <cstdio>

#include "engine/anim/animator.hpp"
#include "engine/ui/graphic.hpp"
#include "game/core/com_obj.hpp"
#include "game/stage/hint_steps.hpp"

namespace game {

void StepHints::configure(const nlohmann::json& j) {
  steps.clear();
  for (auto& s : j.value("steps", nlohmann::json::array()))
    steps.push_back({s.value("step", ""), s.value("nudge", ""), s.value("place", ""), s.value("answer", ""),
                     s.value("optional", false)});
}

void StepHints::observe(const pu_EscVars& stage) {
  for (std::size_t n = 0; n < best_.size(); ++n)
    if (stage.itemsvs[n].sts > best_[n]) best_[n] = stage.itemsvs[n].sts;
}

std::size_t StepHints::needed(const pu_EscVars& stage) const {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].optional || hints::step_done(steps[i].step, stage)) continue;
    // An item's step holds only while the item is held; once used up, it has served if the item
    // was held, in that picture or a later one, earlier in this play.
    int n = -1, state = 0;
    if (std::sscanf(steps[i].step.c_str(), "take %d", &n) == 1 ||
        std::sscanf(steps[i].step.c_str(), "item %d state %d", &n, &state) == 2)
      if (n >= 0 && static_cast<std::size_t>(n) < best_.size() && best_[static_cast<std::size_t>(n)] >= state) continue;
    return i;
  }
  return steps.size();
}

std::string StepHints::text(std::size_t step, int level) const {
  if (steps.empty()) return "";  // a stage without steps keeps to its fixed lines
  if (step >= steps.size()) return "Everything is done: the way out is open.";
  const Step& s = steps[step];
  const char* heads[] = {"Hint: ", "Where: ", "Answer: "};
  const std::string* lines[] = {&s.nudge, &s.place, &s.answer};
  std::string out;
  for (int l = 0; l <= level && l < 3; ++l) out += std::string(heads[l]) + *lines[l] + "\n";
  return out;
}

void StepHints::show() {
  engine::Text* t = object().get<engine::Text>();
  if (t) t->text = text(step_, level_);
}

void StepHints::Button_HintMore() {
  if (level_ < 2) ++level_;
  show();
}

void StepHints::update() {
  // The panel this text sits on: a fresh look at the state each time it opens.
  engine::Object* panel = object().parent();
  auto* a = panel ? panel->get<engine::Animator>() : nullptr;
  const bool open = a && a->get_bool("isShow");
  if (ComObj::singleton) observe(ComObj::singleton->current_stage());
  if (open && !was_open_ && ComObj::singleton) {
    step_ = needed(ComObj::singleton->current_stage());
    level_ = 0;
    show();
  }
  was_open_ = open;
}

}  // namespace game
