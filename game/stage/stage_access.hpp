// What the stage manager's files share: the common object it works on, and the scene look-up by
// name that the bindings and the menus use.
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "engine/core/world.hpp"
#include "game/core/com_obj.hpp"

namespace game::stage_detail {

// The common object; a stage without one is a broken scene, which ends the operation.
inline ComObj& com() {
  if (!ComObj::singleton) throw std::logic_error("no common object");
  return *ComObj::singleton;
}

// An object of the running scene by exact name: the active ones first, then any (a panel that
// the scene keeps switched off still binds).
inline engine::Object* scene_object(std::string_view name) {
  engine::World& w = engine::World::get();
  if (engine::Object* o = w.find(name)) return o;
  return w.find_any(name);
}

// A state number as an array index. A negative number becomes huge here, so .at() refuses it like
// any other index out of range.
inline std::size_t index(std::int8_t n) {
  return static_cast<std::size_t>(static_cast<long long>(n));
}

}  // namespace game::stage_detail
