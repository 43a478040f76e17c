// The side panel's count of freed birds ("2 / 5"): read from the stage's release counters every
// frame, so a release shows at once, whichever cage it came from.
#pragma once
#include <string>

#include "engine/core/behaviour.hpp"

namespace game {

class FreedBirdsCount : public engine::Behaviour {
 public:
  void update() override;

  // "freed / to free" for the current stage, from its counter actions.
  static std::string count_text();
};

}  // namespace game
