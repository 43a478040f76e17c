// Checks of what a player sees, made on the pictures and shapes of a stage description: close-ups
// that tell the truth in every state, texts that can be read, and nothing drawn as if it opens where
// no tap answers. Each throws std::runtime_error with one line per fault found.
#pragma once

#include <string>

#include "content/builder/stage.hpp"

namespace content::checks {

// A close-up shows the room sheet with the actions taken away, so whatever the sheet paints of an
// action is what the close-up shows of it in every state. Refuses a close-up whose view shows part of
// an action that looks different in any of its chips, or with any picture of its click areas gone.
void closeups(const stage::Stage& s, const std::string& path);

// Texts of the room pictures: at least 16 px high in a 1280 x 720 window, where the room or a close-up
// of it shows them (a close-up only for what never changes), and written at a contrast of at least
// 4.5:1 against what lies behind them. Small counted things (stars, fruit, dice) at least 14 px.
void legibility(const stage::Stage& s, const std::string& path);

// Things drawn as if they open (a door with its handle, a cabinet with doors or drawers, a padlock,
// a cage) must answer a tap: their middle lies on a click area of an action of their room.
void openable_cues(const stage::Stage& s, const std::string& path);

}  // namespace content::checks
