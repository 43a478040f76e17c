// Inventory operations of the common object: put an item into the lowest empty slot, take it out.
#include "game/core/com_obj.hpp"

namespace game {
// Placeholder until the inventory is built: every get and del is refused.
std::int8_t ComObj::pu_esc_item_get(std::int8_t) { return -3; }
std::int8_t ComObj::pu_esc_item_del(std::int8_t) { return -1; }
}  // namespace game
