// The stages of the game as one table: what differs from stage to stage beyond the scene and the
// tables of game/core. Everything that asks "which stage?" reads its row here, so a stage is a
// stage description, one row and a rules file.
#pragma once
#include <cstdint>
#include <span>

#include "game/core/esc_state.hpp"
#include "game/rules/rule_table.hpp"

namespace game {

struct StageDef {
  const char* scene;                                 // the stage's scene, "Game00"
  const rules::Rules& (*rules)();                    // its action rules
  const rules::ItemViewRules& (*item_view_rules)();  // its item view rows
  // Whether close-up 20 can be opened now; nullptr for a stage without one.
  bool (*zoom_20_reachable)(const pu_EscVars& stage);
  // Whether clearing it raises the stored progress ("GmLev"): every stage but the last.
  bool records_progress;
};

// The stages, indexed by the stage number.
std::span<const StageDef> stages();
// The row of a stage number; nullptr for a number that is no stage.
const StageDef* stage_def(std::int8_t stage);

}  // namespace game
