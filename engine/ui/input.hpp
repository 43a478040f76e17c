// Hit testing and pointer delivery. The topmost graphic under the pointer that receives
// pointer events and is not clipped away by a mask gets the pointer; the event goes to the
// nearest object at or above it that has an event trigger or a control.
#pragma once
#include <string>
#include <vector>

#include "engine/core/world.hpp"

namespace engine {
class Graphic;
}

namespace engine::ui {

// The topmost graphic at the screen point, or nullptr.
Graphic* hit_test(Vec2 screen);
// hit_test for many points in one walk of the tree: element i is what hit_test(points[i]) gives.
std::vector<Graphic*> hit_test_all(const std::vector<Vec2>& points);
// The object that receives the pointer for a hit graphic: nearest with a trigger or control.
Object* pointer_handler(Object* hit);
// Whether a tap at the screen point would reach something that answers it: an interactable
// control or an event trigger with an entry (the pointer shows a hand there).
bool answers_tap(Vec2 screen);
// The part of the object's rect that masks above it leave visible (may be empty).
WorldRect visible_rect(const Object& o);
// Whether the object takes part in hit testing at all (active, not fading out, not pending).
bool hittable(const Object& o);

// Where a player would tap the object: the centre of the part of it that masks and the screen's
// edges leave visible. `reaches` says whether a tap there hits the object or one of its children;
// `hit` is what it hits. An object with no visible part (or one out of hit testing) has no point.
struct PlayerTap {
  bool visible = false;
  Vec2 point{};
  Graphic* hit = nullptr;
  bool reaches = false;
};
PlayerTap player_tap(const Object& o);

// Delivers one pointer event (the world's input handler).
void deliver(const PointerEvent& e);
// Keyboard input for the focused text field.
void text_input(const std::string& utf8);
void key_backspace();
void key_return();

// Installs deliver() as the world's input handler.
void install();

}  // namespace engine::ui
