// Pointer-down listener of every click area of every action: works out which action and click
// were tapped, records them as the last click and runs the rule of the current stage.
#pragma once
#include "engine/core/behaviour.hpp"

namespace game {

class Esc_ActClickBaseListener : public engine::Behaviour {
 public:
  void awake() override;
  // One tap. The action number is in the name of the action's window two levels up
  // ("Act025_Mask"), the click number in the click area's own name ("Click05_RI").
  void lo_clickrtn();
};

}  // namespace game
