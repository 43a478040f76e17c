// Registers the rules folder's listener under the name the stage scenes use.
#include "engine/core/registry.hpp"
#include "game/register.hpp"
#include "game/rules/esc_act_click_base_listener.hpp"

namespace game {
void register_rules() { engine::Registry::get().add_type<Esc_ActClickBaseListener>("Esc_ActClickBaseListener"); }
}  // namespace game
