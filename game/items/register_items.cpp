#include "game/register.hpp"

namespace game {
// The behaviours of this folder register here as they are built.
void register_items() {}
}  // namespace game
