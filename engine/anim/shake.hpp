// A short sideways shake of an object, in unscaled time so that it also plays while a panel has
// stopped game time. The object always comes back to exactly where the shake found it.
#pragma once
#include "engine/core/behaviour.hpp"

namespace engine {

class Shake : public Behaviour {
 public:
  float amplitude = 24;   // largest offset, in the parent's units
  float duration = 0.4f;  // seconds of real time
  int swings = 4;         // full left-right swings

  // Starts the shake; a shake already running starts over from the same resting position.
  void play();
  bool playing() const { return playing_; }

  void update() override;
  void on_destroy() override;
  void configure(const nlohmann::json& j) override;

 private:
  void settle();
  bool playing_ = false;
  float elapsed_ = 0;
  Vec3 rest_;
};

}  // namespace engine
