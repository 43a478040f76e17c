// Pointer-down listener of the buttons of a code-input panel: a value button steps its face, OK
// checks the entered faces against the input's answer.
#pragma once
#include "engine/core/behaviour.hpp"

namespace game {

class Esc_InputBtnClickBaseListener : public engine::Behaviour {
 public:
  void awake() override;
  // One press. The button window two levels up is named "Input_Btn_" + input + "_" + button
  // (or "OK") + "_Mask"; the listener's parent is the button's face sheet.
  void lo_clickrtn();
};

}  // namespace game
