/*
 * Registers the core folder's two behaviours under the type names that scenes and templates use.
 */
#include "engine/core/registry.hpp"
#include "game/core/com_obj.hpp"
#include "game/core/scene_music.hpp"
#include "game/register.hpp"

namespace game {
void register_core() {
  engine::Registry::get().add_type<ComObj>("ComObj");
  engine::Registry::get().add_type<SceneMusic>("SceneMusic");
}
}  // namespace game
