// The floating message: a line of text that pops up at a point, grows and fades in steps of
// game time, and removes itself.
#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/behaviour.hpp"
#include "engine/ui/graphic.hpp"

namespace game {

class ZoomMsgText1 : public engine::Behaviour {
 public:
  // The template as last loaded by Add.
  static std::shared_ptr<const nlohmann::json> prefab;

  // Animation state, all single precision: the step count depends on how 0.05 adds up in it.
  float my_endms = 0.9f;         // running time, seconds of game time
  float my_waitms = 0.05f;       // one step
  float my_ui_diameter = 1.18f;  // scale factor per step
  float my_count = 0;            // seconds of steps done
  engine::Text* my_text = nullptr;
  float my_alpha = 1;
  float my_alpha_diameter = 0.95f;  // alpha factor per step

  // Copies "Prefabs/ZoomMsgText1" at world (my_x, my_y) with the text my_msg. nullptr when the
  // template is missing.
  static ZoomMsgText1* Add(float my_x, float my_y, const std::string& my_msg);

  void start() override;

 private:
  engine::Routine lo_zoomrtn();
};

}  // namespace game
