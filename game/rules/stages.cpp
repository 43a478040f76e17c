#include "game/rules/stages.hpp"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace game {

namespace {

// Stage 0's close-up 20 lies behind the lid of action 41, stage 2's behind action 46.
bool zoom_20_stage0(const pu_EscVars& stage) { return stage.actsvs.at(41).sts == 1; }
bool zoom_20_stage2(const pu_EscVars& stage) { return stage.actsvs.at(46).sts > 0; }

std::vector<StageDef>& known_stages() {
  static std::vector<StageDef> known = [] {
    const auto tables = game_stage_tables();
    // clang-format off
    return std::vector<StageDef>{
        // scene,  tables,     rules,               item view rows,                     close-up 20,    records progress
        {"Game00", &tables[0], rules::stage0_rules, rules::stage0_item_view_rules, zoom_20_stage0, true},
        {"Game01", &tables[1], rules::stage1_rules, rules::stage1_item_view_rules, nullptr,        true},
        {"Game02", &tables[2], rules::stage2_rules, rules::stage2_item_view_rules, zoom_20_stage2, false},
    };
    // clang-format on
  }();
  return known;
}

}  // namespace

std::span<const StageDef> stages() { return known_stages(); }

const StageDef* stage_def(std::int8_t stage) {
  if (stage < 0 || static_cast<std::size_t>(stage) >= stages().size()) return nullptr;
  return &stages()[static_cast<std::size_t>(stage)];
}

std::string stage_digits(std::size_t stage) { return (stage < 10 ? "0" : "") + std::to_string(stage); }

int add_stage(const StageDef& def) {
  std::vector<StageDef>& known = known_stages();
  const int number = static_cast<int>(known.size());
  // The escape state keeps the running stage's number in 8 signed bits.
  if (number > INT8_MAX) throw std::length_error("no stage numbers left for " + std::string(def.scene));
  // The two lists keep one number per stage: the new stage's tables must come next in core's.
  if (!def.tables || add_stage_tables(*def.tables) != number)
    throw std::logic_error("stage " + std::to_string(number) + " (" + def.scene + ") has no tables of its own");
  known.push_back(def);
  return number;
}

}  // namespace game
