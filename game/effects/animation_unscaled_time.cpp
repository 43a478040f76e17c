// Switches its object's animator to unscaled time once, when the object is created.
#include "game/effects/animation_unscaled_time.hpp"

#include "engine/anim/animator.hpp"

namespace game {

void Animation_UnscaledTime::awake() {
  if (auto* animator = object().get<engine::Animator>())
    animator->update_mode = engine::Animator::UpdateMode::kUnscaled;
}

}  // namespace game
