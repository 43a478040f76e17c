// Animators: boolean parameters that drive simple motions of their object (a move and/or a
// fade over a duration), advancing in scaled game time or in unscaled real time.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"

namespace engine {

class Animator : public Behaviour {
 public:
  enum class UpdateMode { kScaled, kUnscaled };
  UpdateMode update_mode = UpdateMode::kScaled;

  struct Pose {
    std::optional<Vec3> position;
    std::optional<float> alpha;
  };
  struct Motion {
    std::string param;
    Pose on, off;
    float duration = 0.25f;
    float progress = 0;  // 0 = off pose, 1 = on pose
    bool settled = true;
  };
  std::vector<Motion> motions;

  void set_bool(const std::string& name, bool v);
  bool get_bool(const std::string& name) const;
  const std::map<std::string, bool>& parameters() const { return params_; }

  // Advances the motions by one frame (the frame loop calls it for every active animator).
  void advance();
  void configure(const nlohmann::json& j) override;
  void awake() override;

 private:
  void apply(Motion& m);
  std::map<std::string, bool> params_;
};

// Advances every active animator; installed as a late-update hook of the world.
void advance_animators();

}  // namespace engine
