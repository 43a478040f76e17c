// How each part of a stage is drawn: the static room, the chips of each kind of action, the
// pictures on click areas, items, code-input panels and button faces, release pictures.
#pragma once

#include <array>
#include <utility>

#include "content/builder/paint.hpp"
#include "content/builder/stage.hpp"

namespace content::looks {

using nlohmann::json;

void draw_room_static(paint::Painter& p, const json& room);
// Draws chip `chip` of the action with its top-left corner at the origin.
void draw_action(paint::Painter& p, const stage::Action& a, int chip);
// A caged bird that blinks: where its eye is in the action's window in `chip`, the bird's size and
// colour; false when that chip shows no bird in a cage.
struct Blink {
  double x = 0, y = 0, bird_size = 0;
  paint::Color body;
};
bool cage_blink(const stage::Action& a, int chip, Blink& out);
void draw_click_overlay(paint::Painter& p, const stage::Stage& s, const stage::Click& c);
// An item picture (shapes in a 100 x 100 box) filling a square chip of `size` units.
void draw_item(paint::Painter& p, const json& shapes, double size, bool large);
// Whether the shapes of an item picture stay inside the round frame of the item view (and so
// inside the square of its window and of the inventory slot).
bool item_inside_frame(const json& shapes);

std::pair<double, double> button_size(const stage::Input& in);
std::pair<double, double> button_center(const stage::Input& in, int b, double w, double h);
std::array<double, 4> ok_rect(const stage::Input& in, double w, double h);
void draw_input_panel(paint::Painter& p, const stage::Input& in, double w, double h);
void draw_face(paint::Painter& p, const stage::Input& in, int button, int v, double w, double h);
void draw_release(paint::Painter& p, const json& art);

}  // namespace content::looks
