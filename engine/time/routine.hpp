// Routine waits in game time and real time, over the frame clock.
#pragma once
#include "engine/core/routine.hpp"

namespace engine {

// Waits the given seconds of scaled game time: it stands still while the time scale is 0.
// The wait is over in the first frame in which the game time since the wait began reaches it.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
inline WaitSeconds wait_seconds(float s) { return {s}; }

// The same in real time, whatever the time scale.
struct WaitRealSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
inline WaitRealSeconds wait_real_seconds(float s) { return {s}; }

}  // namespace engine
