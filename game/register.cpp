#include "game/register.hpp"

namespace game {
void register_all() {}
}  // namespace game
