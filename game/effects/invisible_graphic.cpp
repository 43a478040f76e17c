// The base graphic fills the mesh first, then it is cleared: no vertices, nothing drawn.
#include "game/effects/invisible_graphic.hpp"

namespace game {

void InvisibleGraphic::build_mesh(engine::Mesh& mesh) const {
  engine::Graphic::build_mesh(mesh);
  mesh.clear();
}

}  // namespace game
