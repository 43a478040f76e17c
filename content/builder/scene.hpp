// Small helpers that write objects and components of the engine's scene format (docs/engine.md).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace content::scene {

using json = nlohmann::ordered_json;

json object(const std::string& name, double w, double h, double x = 0, double y = 0);
json& add(json& parent, json child);  // appends to "children", returns the added child
void component(json& obj, json comp);

json image(const std::string& picture, bool raycast = false);
json color_image(double r, double g, double b, double a, bool raycast = false);
json text(const std::string& t, double size, const std::string& hex_color, const std::string& align = "center",
          const std::string& valign = "middle");
json call(const std::string& target, const std::string& method);
json call_arg(const std::string& target, const std::string& method, json arg);
json button(json calls);
// A panel that slides in from below and fades, running in unscaled time.
json panel_animator(double on_x, double on_y);
json behaviour(const std::string& type);
json listener(const std::string& type);  // the three components of a tappable spot

// "#rrggbb[aa]" to [r, g, b, a] in 0..1.
json rgba(const std::string& hex);

}  // namespace content::scene
