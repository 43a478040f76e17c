// Pointer-down listener of the tappable areas of the item view: a tap on the shown item runs the
// stage's item view rule for that item and picture state (advance, use up the selected item,
// or turn into a new item).
#pragma once
#include "engine/core/behaviour.hpp"

namespace game {

class Esc_ItemClickBaseListener : public engine::Behaviour {
 public:
  void awake() override;
  // One tap. The area's item and state are in the name of the object two levels up: characters
  // 11-12 the item number, 14-15 the picture state the area belongs to.
  void lo_clickrtn();
};

}  // namespace game
