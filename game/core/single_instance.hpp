// The single instances of the game (the common object and the two scene managers): the first
// behaviour of its type to wake up is the one in charge; a later one (a scene loaded again brings
// its own copy) removes its object. The instance is forgotten when its object is destroyed.
#pragma once
#include <stdexcept>
#include <string>

#include "engine/core/behaviour.hpp"

namespace game {

// T names itself for the look-up's error through `static constexpr const char* kInstanceName`.
template <class T>
class SingleInstance : public engine::Behaviour {
 public:
  inline static T* singleton = nullptr;

  // The instance; throws when the scene has none, which ends a tap through its guard.
  static T& instance() {
    if (!singleton) throw std::runtime_error(std::string("no ") + T::kInstanceName);
    return *singleton;
  }

 protected:
  // For awake: true when this one is now in charge; false when another is, and this object is
  // on its way out.
  bool take_charge() {
    if (singleton && singleton != this) {
      object().destroy();
      return false;
    }
    singleton = static_cast<T*>(this);
    return true;
  }
  // For on_destroy: true when this one was in charge and is now forgotten.
  bool give_up_charge() {
    if (singleton != this) return false;
    singleton = nullptr;
    return true;
  }
  bool in_charge() const { return singleton == this; }
};

}  // namespace game
