/*
 * Reads colours, pictures and text settings from JSON into the graphics, and builds the default
 * quad, centred on the rect.
 */
#include "engine/ui/graphic.hpp"

namespace engine {

// A value that is no array, or has under three elements, gives the fallback; without a fourth
// element alpha is 1.
Color parse_color(const nlohmann::json& j, Color fallback) {
  if (!j.is_array() || j.size() < 3) return fallback;
  Color c{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), 1};
  if (j.size() > 3) c.a = j[3].get<float>();
  return c;
}

// Appends to the mesh without clearing it, so the caller must pass an empty one to get a single
// quad.
void Graphic::build_mesh(Mesh& mesh) const {
  const Vec2 s = object().size;
  const float hw = s.x * 0.5f, hh = s.y * 0.5f;
  mesh.vertices.push_back({{-hw, -hh}, color});
  mesh.vertices.push_back({{hw, -hh}, color});
  mesh.vertices.push_back({{hw, hh}, color});
  mesh.vertices.push_back({{-hw, hh}, color});
}

void Graphic::configure(const nlohmann::json& j) {
  if (j.contains("color")) color = parse_color(j["color"], color);
  raycast_target = j.value("raycast", raycast_target);
}

void Image::configure(const nlohmann::json& j) {
  Graphic::configure(j);
  if (j.contains("picture")) {
    std::string p = j["picture"].get<std::string>();
    picture = res::load_picture(p);
    // A failed load still leaves a non-null picture that carries the requested path.
    if (!picture) picture = std::make_shared<res::Picture>(res::Picture{p, ""});
  }
}

void Text::configure(const nlohmann::json& j) {
  Graphic::configure(j);
  text = j.value("text", text);
  font_size = j.value("font_size", font_size);
  // Unlike text and font_size, a missing alignment goes back to the centre instead of keeping the
  // current value.
  std::string a = j.value("align", "center");
  align = a == "left" ? Align::kLeft : a == "right" ? Align::kRight : Align::kCenter;
  std::string v = j.value("valign", "middle");
  valign = v == "top" ? VAlign::kTop : v == "bottom" ? VAlign::kBottom : VAlign::kMiddle;
}

}  // namespace engine
