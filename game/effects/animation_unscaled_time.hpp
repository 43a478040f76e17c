// Lets the animations of its object run while game time is stopped: the stage and title panels
// are shown in the same step that sets the time scale to 0.
#pragma once
#include "engine/core/behaviour.hpp"

namespace game {

class Animation_UnscaledTime : public engine::Behaviour {
 public:
  // Switches the animator on the same object to unscaled time.
  void awake() override;
};

}  // namespace game
