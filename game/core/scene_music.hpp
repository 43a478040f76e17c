// Starts a scene's music on the common object's music channel when the scene starts, so the
// music volume setting applies and a scene jump's fade has something to fade.
#pragma once
#include <string>

#include "engine/core/behaviour.hpp"

namespace game {

class SceneMusic : public engine::Behaviour {
 public:
  std::string bgm;  // the clip name under "Audio/"
  void configure(const nlohmann::json& j) override { bgm = j.value("bgm", ""); }
  void start() override;
};

}  // namespace game
