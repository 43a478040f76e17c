// What the stage manager's files share: the scene look-up by name that the bindings and the menus
// use.
#pragma once
#include <string_view>

#include "engine/core/world.hpp"

namespace game::stage_detail {

// An object of the running scene by exact name: the active ones first, then any (a panel that
// the scene keeps switched off still binds).
inline engine::Object* scene_object(std::string_view name) {
  engine::World& w = engine::World::get();
  if (engine::Object* o = w.find(name)) return o;
  return w.find_any(name);
}

}  // namespace game::stage_detail
