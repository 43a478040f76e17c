// Pointer-down listener of the zoom spots of a room, and the close-up itself.
#pragma once
#include <cstdint>

#include "engine/core/behaviour.hpp"
#include "game/core/esc_state.hpp"

namespace game {

// Close-up 20 of each stage is reached through one of its actions: whether the stage's state lets
// it open now.
bool zoom_20_reachable(std::int8_t game_no, const pu_EscVars& stage);

class Esc_ZoomClickBaseListener : public engine::Behaviour {
 public:
  void awake() override;
  // One tap. The zoom number is characters 10-11 of the listener object's own name.
  void lo_clickrtn();
  // Shows close-up my_zoomNo of the current stage: the room picture enlarged and shifted, the
  // tappable areas moved out of view, only the way back shown. Needs no listener object.
  static void jumprtn(std::int8_t my_zoomNo);
};

}  // namespace game
