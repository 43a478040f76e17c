#include "engine/anim/shake.hpp"

#include <cmath>
#include <numbers>

#include "engine/time/time.hpp"

namespace engine {

void Shake::play() {
  if (!playing_) rest_ = object().local_position;
  playing_ = true;
  elapsed_ = 0;
}

void Shake::settle() {
  object().local_position = rest_;
  playing_ = false;
}

void Shake::update() {
  if (!playing_) return;
  elapsed_ += time::unscaled_delta();
  if (duration <= 0 || elapsed_ >= duration) {
    settle();
    return;
  }
  // A sine whose swing dies away, so the last swing is barely felt before the object rests.
  const float t = elapsed_ / duration;
  const float offset = amplitude * (1 - t) * std::sin(2 * std::numbers::pi_v<float> * static_cast<float>(swings) * t);
  object().local_position = {rest_.x + offset, rest_.y, rest_.z};
}

void Shake::on_destroy() {
  if (playing_) settle();
}

void Shake::configure(const nlohmann::json& j) {
  amplitude = j.value("amplitude", amplitude);
  duration = j.value("duration", duration);
  swings = j.value("swings", swings);
}

}  // namespace engine
