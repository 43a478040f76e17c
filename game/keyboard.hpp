// The keyboard (and a phone's Back button) for the title and the stages: each key calls an
// operation the managers already have for their buttons, so a key does what a tap would.
//   Esc / Back   closes the topmost message, panel or close-up; with nothing open a stage opens
//                its pause menu, and the title asks before quitting (Esc again quits)
//   Left, Right  turn to the previous or next wall; Down, Backspace: the way back
// Closing the window during a stage asks first (closing again quits).
#pragma once

namespace game {

// The questions, shown in the scene's message panel.
inline constexpr const char* kQuitQuestion = "Press Esc again to quit the game.";
inline constexpr const char* kCloseQuestion = "Close the window again to quit. This stage's progress is lost.";

// Installs the key and window-close handlers with the engine.
void install_keyboard();

}  // namespace game
