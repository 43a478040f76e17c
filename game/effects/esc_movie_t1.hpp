// The timed picture overlay: one picture shown over the game window for a span of game time,
// after which the overlay removes itself. The releases of the puzzle rules play through it.
#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/behaviour.hpp"

namespace game {

class Esc_MovieT1 : public engine::Behaviour {
 public:
  // The template as last loaded by Add.
  static std::shared_ptr<const nlohmann::json> prefab;
  // Display time in seconds of game time, one value for the whole class: every Add overwrites
  // it and every overlay on screen reads the current value at each of its steps.
  static float my_endms;

  // Seconds of one step, and of steps done so far (single precision, as the step count relies on).
  float my_waitms = 0.2f;
  float my_count = 0;

  // Copies "Prefabs/Esc_MovieT1" at world (my_x, my_y), shows the picture my_pngpath on it and
  // sets the display time to my_ms. nullptr when the template is missing.
  static Esc_MovieT1* Add(float my_x, float my_y, const std::string& my_pngpath, float my_ms);

  void start() override;

 private:
  engine::Routine lo_showrtn();
};

}  // namespace game
