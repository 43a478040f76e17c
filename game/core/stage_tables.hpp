// The per-stage constants that belong to the game rather than to its scenes: where each room's
// arrows lead, where and how large the room picture is shown for each zoom view, and the answer of
// each code input.
#pragma once
#include <array>

#include "game/core/esc_state.hpp"

namespace game {

// Writes the room arrows, then the zoom views, then the code answers of stages 0, 1 and 2 into
// freshly made stage records. Entries the tables do not name are left as they are.
void write_stage_tables(std::array<pu_EscVars, 3>& pu_escvs);

}  // namespace game
