/*
 * Turns a stage's list of steps into the hint text shown on a panel. The scene's JSON fills the
 * steps and the click map, and the first opening of the panel builds a model of the stage's rules
 * from that map and the stage record. Each frame records which items have been held; on the frame
 * the panel opens, the record, that memory and the model together choose one step, which is shown
 * at its first level. Later presses for more only add lines for the same step. Without a usable
 * model the choice falls back to the order of the list.
 */
#include "game/stage/step_hints.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/anim/animator.hpp"
#include "engine/ui/graphic.hpp"
#include "game/core/com_obj.hpp"
#include "game/rules/eager_steps.hpp"
#include "game/rules/stages.hpp"
#include "game/stage/hint_steps.hpp"

namespace game {

// Constructor and destructor are defined here because the header only declares EagerSteps, and the
// unique_ptr that owns the model needs the complete type to delete it.
StepHints::StepHints() = default;
StepHints::~StepHints() = default;

// Clears the lists before filling them, so a second call replaces the earlier setup instead of
// adding to it. Missing keys take the defaults given here.
void StepHints::configure(const nlohmann::json& j) {
  steps.clear();
  for (auto& s : j.value("steps", nlohmann::json::array()))
    steps.push_back({s.value("step", ""), s.value("nudge", ""), s.value("place", ""), s.value("answer", ""),
                     s.value("optional", false)});
  chips_.clear();
  room_of_act_.clear();
  for (auto& a : j.value("actions", nlohmann::json::array())) {
    const int act = a.value("act", -1);
    room_of_act_[act] = a.value("room", 0);
    // A click entry is a pair of click area and chip; entries of another shape are skipped. For
    // action 7, [2,5] and [2,6] give chips_[{7,2}] = {5, 6}.
    for (auto& c : a.value("clicks", nlohmann::json::array()))
      if (c.is_array() && c.size() == 2) chips_[{act, c[0].get<int>()}].push_back(c[1].get<int>());
  }
  // The model was built from the old maps, so it is dropped, and clearing modelled_ makes the next
  // opening of the panel build a new one.
  model_.reset();
  modelled_ = false;
}

void StepHints::model_stage(const ComObj& com) {
  const std::int8_t stage = com.pu_comvs.actv_gameNo;
  // A stage number outside the records still counts as modelled, so update does not try again at
  // each opening.
  if (stage < 0 || static_cast<std::size_t>(stage) >= com.pu_escvs.size()) {
    modelled_ = true;
    model_.reset();
    return;
  }
  model_stage(stage, com.pu_escvs[static_cast<std::size_t>(stage)], static_cast<int>(com.pu_itemtblvs.size()));
}

void StepHints::model_stage(std::int8_t stage, const pu_EscVars& st, int slots) {
  modelled_ = true;
  model_.reset();
  const StageDef* def = stage_def(stage);
  if (!def || chips_.empty()) return;
  rules::SceneClicks scene;
  scene.chips = chips_;
  scene.slots = slots;
  // Only inputs with a non-empty answer go into the set, by index.
  for (std::size_t k = 0; k < st.inputsvs.size(); ++k)
    if (!st.inputsvs[k].ans.empty()) scene.answered.insert(static_cast<int>(k));
  scene.room_of_act = room_of_act_;
  // The rooms that the arrows join both ways to the first room.
  const int rooms = static_cast<int>(st.roomsvs.size());
  // Walks the arrows from one room and marks what can be reached. A room is marked when it is
  // pushed, so loops between rooms end and no room is pushed twice. Negative targets and those
  // past the last room are ignored.
  auto reach = [&](int from) {
    std::vector<bool> seen(static_cast<std::size_t>(rooms), false);
    std::vector<int> todo{from};
    seen[static_cast<std::size_t>(from)] = true;
    while (!todo.empty()) {
      const int r = todo.back();
      todo.pop_back();
      for (std::int8_t to : st.roomsvs[static_cast<std::size_t>(r)].arrow)
        if (to >= 0 && to < rooms && !seen[static_cast<std::size_t>(to)]) {
          seen[static_cast<std::size_t>(to)] = true;
          todo.push_back(to);
        }
    }
    return seen;
  };
  if (rooms > 0) {
    const std::vector<bool> from_first = reach(0);
    // Both directions must hold. With arrows 0 to 1, 1 to 0 and 1 to 2, but none out of 2, room 2
    // is reached from room 0 yet cannot get back, so only 0 and 1 are joined.
    for (int r = 0; r < rooms; ++r)
      if (from_first[static_cast<std::size_t>(r)] && reach(r)[0]) scene.joined_rooms.insert(r);
  }
  model_ = std::make_unique<rules::EagerSteps>(def->rules(), def->item_view_rules(), std::move(scene));
  if (!model_->usable()) model_.reset();
}

// Values only rise, so an item seen in picture 1 keeps 1 after its state drops to -1.
void StepHints::observe(const pu_EscVars& stage, Seen& seen) {
  for (std::size_t n = 0; n < seen.size() && n < stage.itemsvs.size(); ++n)
    if (stage.itemsvs[n].sts > seen[n]) seen[n] = stage.itemsvs[n].sts;
}

std::size_t StepHints::needed(const pu_EscVars& stage, const Seen& seen) const {
  // The steps one tap can make from here, named as the list names them.
  std::vector<std::string> can;
  if (model_)
    for (const rules::EagerSteps::Outcome& o : model_->outcomes_now(stage))
      can.push_back(o.cleared ? "clear" : hints::step_between(stage, o.after, static_cast<std::int8_t>(o.act)));
  // Without a model every step counts as makeable, so the first one not done is returned.
  auto makeable = [&](const std::string& step) {
    return !model_ || std::find(can.begin(), can.end(), step) != can.end();
  };
  std::size_t first_not_done = steps.size();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].optional || hints::step_done(steps[i].step, stage)) continue;
    // An item's step holds only while the item is held; once used up, it has served if the item
    // was held, in that picture or a later one, earlier in this play.
    int n = -1, state = 0;
    // "take 3" sets n and leaves state at 0, so any picture seen will do. "item 3 state 2" fails
    // the first scan without touching n, and the second then asks for seen[3] of at least 2.
    if (std::sscanf(steps[i].step.c_str(), "take %d", &n) == 1 ||
        std::sscanf(steps[i].step.c_str(), "item %d state %d", &n, &state) == 2)
      if (n >= 0 && static_cast<std::size_t>(n) < seen.size() && seen[static_cast<std::size_t>(n)] >= state) continue;
    if (makeable(steps[i].step)) return i;
    // Kept as the fallback for when the model can make none of the listed steps now.
    if (first_not_done == steps.size()) first_not_done = i;
  }
  return first_not_done;
}

std::string StepHints::text(std::size_t step, int level) const {
  if (steps.empty()) return "";  // a stage without steps keeps to its fixed lines
  if (step >= steps.size()) return "Everything is done: the way out is open.";
  const Step& s = steps[step];
  const char* heads[] = {"Hint: ", "Where: ", "Answer: "};
  const std::string* lines[] = {&s.nudge, &s.place, &s.answer};
  std::string out;
  // Levels add up: level 1 gives the nudge and the place, each on its own line.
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
  // Runs while the panel is closed too; otherwise an item taken and used up between two openings
  // would be missed. It comes before needed so that this frame's items count.
  if (ComObj::singleton) observe(ComObj::singleton->current_stage());
  // Acts only on the change from closed to open, so the step and the level reached stay put while
  // the panel is up.
  if (open && !was_open_ && ComObj::singleton) {
    if (!modelled_) model_stage(*ComObj::singleton);
    step_ = needed(ComObj::singleton->current_stage());
    level_ = 0;
    show();
  }
  was_open_ = open;
}

}  // namespace game
