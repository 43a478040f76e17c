// Graphics: the base graphic with its colour, pointer-event flag and overridable mesh build,
// and the two drawn kinds, images and texts. The backends draw what these describe.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/res/resources.hpp"

namespace engine {

struct UIVertex {
  Vec2 position;  // local, relative to the rect's centre, canvas units
  Color color;
};

struct Mesh {
  std::vector<UIVertex> vertices;  // quads, four vertices each
  void clear() { vertices.clear(); }
  bool empty() const { return vertices.empty(); }
};

class Graphic : public Behaviour {
 public:
  Color color;
  // Whether the graphic can be the target of pointer events.
  bool raycast_target = true;

  // Fills the mesh that is drawn: by default one quad over the rect in the graphic's colour.
  // A subclass may change or clear it; a graphic with an empty mesh draws nothing.
  virtual void build_mesh(Mesh& mesh) const;

  void configure(const nlohmann::json& j) override;
};

class Image : public Graphic {
 public:
  std::shared_ptr<const res::Picture> picture;  // none: a plain rectangle in the colour
  void set_picture(std::shared_ptr<const res::Picture> p) { picture = std::move(p); }
  void configure(const nlohmann::json& j) override;
};

class Text : public Graphic {
 public:
  enum class Align { kLeft, kCenter, kRight };
  enum class VAlign { kTop, kMiddle, kBottom };
  std::string text;
  float font_size = 32;
  Align align = Align::kCenter;
  VAlign valign = VAlign::kMiddle;
  Text() { raycast_target = false; }
  void configure(const nlohmann::json& j) override;
};

Color parse_color(const nlohmann::json& j, Color fallback);

}  // namespace engine
