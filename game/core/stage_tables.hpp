// The per-stage constants that belong to the game rather than to its scenes: where each room's
// arrows lead, where and how large the room picture is shown for each zoom view, the answer of
// each code input, and the release counters that each stage's exit waits for.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "game/core/esc_state.hpp"

namespace game {

// Writes the room arrows, then the zoom views, then the code answers of stages 0, 1 and 2 into
// freshly made stage records. Entries the tables do not name are left as they are.
void write_stage_tables(std::array<pu_EscVars, 3>& pu_escvs);

// An action that counts a stage's releases in its `sts`, and the count the stage's exit waits for.
struct ReleaseCounter {
  std::int8_t action;
  std::int8_t needed;
};
// The release counters of stage 0, 1 or 2; none for any other number.
std::span<const ReleaseCounter> release_counters(int stage);
// The birds a stage frees in all: the sum of its counters' numbers.
int birds_to_free(int stage);

}  // namespace game
