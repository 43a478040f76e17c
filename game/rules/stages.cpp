#include "game/rules/stages.hpp"

namespace game {

namespace {

// Stage 0's close-up 20 lies behind the lid of action 41, stage 2's behind action 46.
bool zoom_20_stage0(const pu_EscVars& stage) { return stage.actsvs.at(41).sts == 1; }
bool zoom_20_stage2(const pu_EscVars& stage) { return stage.actsvs.at(46).sts > 0; }

// clang-format off
const StageDef kStages[] = {
    // scene,  rules,                     item view rows,                     close-up 20,    records progress
    {"Game00", rules::stage0_rules, rules::stage0_item_view_rules, zoom_20_stage0, true},
    {"Game01", rules::stage1_rules, rules::stage1_item_view_rules, nullptr,        true},
    {"Game02", rules::stage2_rules, rules::stage2_item_view_rules, zoom_20_stage2, false},
};
// clang-format on

}  // namespace

std::span<const StageDef> stages() { return kStages; }

const StageDef* stage_def(std::int8_t stage) {
  if (stage < 0 || static_cast<std::size_t>(stage) >= stages().size()) return nullptr;
  return &stages()[static_cast<std::size_t>(stage)];
}

}  // namespace game
