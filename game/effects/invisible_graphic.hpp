// A UI graphic that draws nothing: it keeps the base graphic's colour and pointer-event settings,
// so it serves as a tap target over an area without covering what lies below.
#pragma once
#include "engine/ui/graphic.hpp"

namespace game {

class InvisibleGraphic : public engine::Graphic {
 public:
  void build_mesh(engine::Mesh& mesh) const override;
};

}  // namespace game
