// Keyboard focus over the controls a tap can reach now (so those of the open panel, whose dim
// covers the rest): Tab and Shift+Tab move a ring over them in reading order, Enter or Space
// presses the one under the ring as a tap would.
#pragma once

#include "engine/core/object.hpp"

namespace engine::ui {

// Moves the ring to the next (or previous) control; false when there is none to move to.
bool focus_next(bool backward);
// Presses the control under the ring; false when the ring is on nothing.
bool press_focused();
// The control under the ring, if it can still be reached (nullptr once it cannot).
Object* focused_control();
// Takes the ring away (a tap or a click: the pointer is in use again).
void clear_focus();

}  // namespace engine::ui
