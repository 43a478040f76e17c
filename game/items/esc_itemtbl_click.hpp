// Pointer-down listener of the seven inventory slots: a tap selects the slot's item, or clears
// the selection when that item is already the selected one.
#pragma once
#include "engine/core/behaviour.hpp"

namespace game {

class Esc_ItemTblClickBaseListener : public engine::Behaviour {
 public:
  void awake() override;
  // One tap. The slot number is in the name of the slot window two levels up ("ItemTbl03_Mask").
  void lo_clickrtn();
};

}  // namespace game
