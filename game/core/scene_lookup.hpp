// The component of type T on the active object of the running scene with that exact name; nullptr
// when there is no such object or it has no T. What the title's behaviours bind by name.
#pragma once
#include "engine/core/world.hpp"

namespace game {

template <class T>
T* component_named(const char* name) {
  engine::Object* o = engine::find(name);
  return o ? o->get<T>() : nullptr;
}

}  // namespace game
