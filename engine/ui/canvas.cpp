#include "engine/ui/canvas.hpp"

#include <algorithm>

namespace engine {

void Canvas::configure(const nlohmann::json& j) {
  if (j.contains("reference") && j["reference"].is_array() && j["reference"].size() == 2)
    reference = {j["reference"][0].get<float>(), j["reference"][1].get<float>()};
}

void Canvas::fit(Vec2 screen) {
  Object& o = object();
  float s = std::min(screen.x / std::max(reference.x, 1.0f), screen.y / std::max(reference.y, 1.0f));
  if (s <= 0) s = 1;
  o.local_scale = {s, s, 1};
  o.size = {screen.x / s, screen.y / s};
  o.local_position = {screen.x * 0.5f, screen.y * 0.5f, 0};
}

void EventTrigger::pointer_down(const PointerEvent& e) const {
  auto copy = pointer_down_;  // a handler may add entries or destroy the object
  for (auto& h : copy) h(e);
}

}  // namespace engine
