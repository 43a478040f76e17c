// What every pointer-down listener of the items folder shares: the entry on its object's event
// trigger, the catch-all guard around a tap, and look-ups that throw instead of returning
// nothing, so that a missing object or a short name ends the tap through the guard.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/behaviour.hpp"

namespace game {

class ComObj;
class GameMgr;

// Adds a pointer-down entry to the event trigger of the listener's own object (made if absent).
// The entry ignores the event and runs `tap` under the guard: whatever goes wrong ends the tap,
// keeps the changes already made, and writes one log line (the listener, its object, the reason).
void add_guarded_tap(engine::Behaviour& listener, std::function<void()> tap);

// The single instances; throw when the scene has none.
ComObj& com_obj();
GameMgr& game_mgr();

// The object `levels` steps above `o`; throws when the tree is not that deep.
engine::Object& ancestor(engine::Object& o, int levels);

// An int8 state number as an index: negative ones become huge, so .at() refuses them too.
inline std::size_t at_index(std::int8_t n) {
  return static_cast<std::size_t>(n);
}

}  // namespace game
