// Draws the shape lists of the stage descriptions: each shape is a small JSON object naming a
// primitive ("rect", "circle", "text", …) or a prop of paint.hpp ("bird", "cage", "die", …).
#pragma once

#include <nlohmann/json.hpp>

#include "content/builder/paint.hpp"

namespace content::shapes {

using json = nlohmann::json;

// Draws every shape of the list in order. Coordinates are those of the painter's current transform.
void draw_list(paint::Painter& p, const json& list);
void draw(paint::Painter& p, const json& shape);

// Reads a colour field, with a fallback when absent.
paint::Color color(const json& j, const char* key, const std::string& fallback);

}  // namespace content::shapes
