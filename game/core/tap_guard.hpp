// What every pointer-down listener of the game shares: the entry on its object's event
// trigger, the catch-all guard around a tap, and look-ups that throw instead of returning
// nothing, so that a missing object or a short name ends the tap through the guard.
#pragma once
#include <functional>
#include <string>

#include "engine/core/behaviour.hpp"

namespace game {

// Adds a pointer-down entry to the event trigger of the listener's own object (made if absent).
// The entry ignores the event and runs `tap` under the guard: whatever goes wrong ends the tap,
// keeps the changes already made, and writes one log line (the listener, its object, the reason).
void add_guarded_tap(engine::Behaviour& listener, std::function<void()> tap);

// The object `levels` steps above `o`; throws when the tree is not that deep.
engine::Object& ancestor(engine::Object& o, int levels);

}  // namespace game
