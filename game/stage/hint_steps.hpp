// Hint steps: the lasting progress of a stage (what stays when the player turns away: action
// states, used-up click areas, items held and their pictures, solved codes) and the name of the
// step that a tap makes when it changes that progress. The solver names the steps of every way
// through a stage with these; the Hints panel looks the player's progress up by the same key.
#pragma once
#include <cstdint>
#include <string>

#include "game/core/esc_state.hpp"

namespace game::hints {

// A 64-bit digest of the lasting progress of a stage record, as 16 hex digits. Rooms, open lids,
// selections and inventory slot order are left out: they are where the player stands, not how
// far the player has come.
std::string progress_key(const pu_EscVars& stage);

// The step that leads from one progress to the next, or "" when nothing lasting changed. Names,
// first match first: "code K" (input K solved), "act A click C" (click area C of the tapped
// action A used up, as when its item is taken), "take N" (item N gained elsewhere, as in the item
// view), "item N state S" (item N's picture moved on to S), "act A state S" (action A's state
// became S, the tapped action named first), "use N" (item N used up).
std::string step_between(const pu_EscVars& before, const pu_EscVars& after, std::int8_t tapped_act);

// Whether the stage record shows the step done. Solved codes, used-up click areas and action
// states only move on, so a step stays done once done; an item's step holds while it is held.
bool step_done(const std::string& step, const pu_EscVars& stage);

}  // namespace game::hints
