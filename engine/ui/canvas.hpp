// The root canvas, the mask and the event trigger: the plain UI components.
#pragma once
#include <functional>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/world.hpp"

namespace engine {

// On a root object: maps canvas units to screen pixels. The engine sets the object's scale,
// size and position from the screen size each frame (see docs/engine.md).
class Canvas : public Configurable {
 public:
  Vec2 reference{1920, 1080};
  static constexpr float kMinReference = 16, kMaxReference = 16384;
  void configure(const nlohmann::json& j) override;
  // s = min(screen_w / ref_w, screen_h / ref_h); size = screen / s; centred.
  void fit(Vec2 screen);
};

// Clips the drawing and hit testing of the descendants to this object's rect.
class Mask : public Configurable {};

// Pointer-down entries added by code; the handler gets the event.
class EventTrigger : public Configurable {
 public:
  using Handler = std::function<void(const PointerEvent&)>;
  void add_pointer_down(Handler h) { pointer_down_.push_back(std::move(h)); }
  void pointer_down(const PointerEvent& e) const;
  bool has_entries() const { return !pointer_down_.empty(); }

 private:
  std::vector<Handler> pointer_down_;
};

namespace ui {
// Fits every root canvas to the world's screen size (the one place that does).
void fit_canvases();
}  // namespace ui

}  // namespace engine
