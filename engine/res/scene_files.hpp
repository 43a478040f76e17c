// Scenes and templates read from the content folder's scene files ("Scenes/<name>.json"), for a
// world to load.
#pragma once
#include "engine/core/world.hpp"

namespace engine::res {

class SceneFiles : public SceneSource {
 public:
  bool read_scene(const std::string& name, std::vector<std::unique_ptr<Object>>& roots) override;
  std::unique_ptr<Object> read_object(const nlohmann::json& j, std::string* error) override;
};

// The one the running game uses.
SceneFiles& scene_files();

}  // namespace engine::res
