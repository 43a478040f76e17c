// What the stage and the title do alike with their panels: show or hide one through its animator,
// open and close a pausing panel with its time scale, and the message panel.
#pragma once
#include <string>

#include "game/core/pausing_panel.hpp"

namespace engine {
class Object;
class Text;
}  // namespace engine

namespace game {

// Sets the boolean "isShow" of the animator on a panel (no panel or no animator: nothing happens).
void set_panel_shown(engine::Object* panel, bool shown);

// A pausing panel opened (time stopped, the panel shown) unless another one is open.
void open_pausing_panel(PausingPanel& pausing, engine::Object* panel);
// The open pausing panel closed (time running, the panel hidden); any other one is left alone.
void close_pausing_panel(PausingPanel& pausing, engine::Object* panel);

// The message panel opens over any other panel: it stops time and keeps the scale it found in
// `scale_before`, which its close puts back.
void show_message(engine::Object* panel, engine::Text* text, float& scale_before, const std::string& msg);
void close_message(engine::Object* panel, float scale_before);

}  // namespace game
