#include "engine/ui/canvas.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace engine {

void Canvas::configure(const nlohmann::json& j) {
  if (!j.contains("reference")) return;
  const nlohmann::json& r = j["reference"];
  // A tiny reference would scale every canvas unit up to thousands of pixels (and the drawing
  // with it); a huge one shrinks the scene to nothing.
  auto side = [](const nlohmann::json& v) {
    if (!v.is_number()) throw std::invalid_argument("reference: sides must be numbers");
    const double d = v.get<double>();
    if (!(d >= kMinReference && d <= kMaxReference))
      throw std::invalid_argument("reference: sides must lie in " + std::to_string(int(kMinReference)) + " .. " +
                                  std::to_string(int(kMaxReference)));
    return static_cast<float>(d);
  };
  if (!r.is_array() || r.size() != 2) throw std::invalid_argument("reference must be [width, height]");
  reference = {side(r[0]), side(r[1])};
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

namespace ui {
void fit_canvases() {
  World& w = World::get();
  for (auto& r : w.roots())
    if (auto* c = r->get<Canvas>()) c->fit(w.screen_size());
}
}  // namespace ui

}  // namespace engine
