// The stages of the game as one table: what differs from stage to stage beyond the scene and the
// tables of game/core. Everything that asks "which stage?" reads its row here, so a stage is a
// stage description, one row and a rules file.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "game/core/esc_state.hpp"
#include "game/core/stage_tables.hpp"
#include "game/rules/rule_table.hpp"

namespace game {

struct StageDef {
  const char* scene;                                 // the stage's scene, "Game00"
  const StageTables* tables;                         // its arrows, zoom views, answers and counters
  const rules::Rules& (*rules)();                    // its action rules
  const rules::ItemViewRules& (*item_view_rules)();  // its item view rows
  // Whether close-up 20 can be opened now; nullptr for a stage without one.
  bool (*zoom_20_reachable)(const pu_EscVars& stage);
  // Whether clearing it raises the stored progress ("GmLev"): every stage but the last.
  bool records_progress;
};

// The stages, indexed by the stage number: the game's own, then any added.
std::span<const StageDef> stages();
// The row of a stage number; nullptr for a number that is no stage.
const StageDef* stage_def(std::int8_t stage);
// A stage number as the title's names carry it: "03" in "StartButton03" and "Button_Gama03".
std::string stage_digits(std::size_t stage);
// Adds a stage after the known ones and gives its number; its tables join game/core's under the
// same number. Only tests add stages: the game is its own three. Call it before the first scene
// loads, since the escape state holds one record per stage.
int add_stage(const StageDef& def);

}  // namespace game
