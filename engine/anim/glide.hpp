// Motions that play by themselves once their object exists: a glide from where the object starts
// by an offset (a bird flying off), and a flipbook that shows its children one after another (wing
// beats, a blink). Both run in scaled game time unless told otherwise, so they wait while a panel
// has stopped the game.
#pragma once
#include <vector>

#include "engine/core/behaviour.hpp"

namespace engine {

class Glide : public Behaviour {
 public:
  Vec3 by{};  // offset reached at the end, in the parent's units
  // With a reference width, "from" and "by" are parts of the parent's size (from its centre), and
  // the object is scaled by the parent's width over the reference: it keeps its place on a picture
  // that is stretched to whatever size the parent is given.
  float reference_width = 0;
  Vec3 from{};
  float delay = 0;     // seconds before it starts
  float duration = 1;  // seconds from start to end
  float bob = 0;       // height of an up-and-down sway on the way
  float bob_period = 0.4f;
  bool unscaled = false;

  void start() override;
  void update() override;
  void configure(const nlohmann::json& j) override;

 private:
  Vec3 from_{}, by_{};
  float elapsed_ = 0;
};

class Flipbook : public Behaviour {
 public:
  std::vector<float> durations;  // seconds each child shows, in child order; the book loops
  bool unscaled = false;

  void start() override;
  void update() override;
  void configure(const nlohmann::json& j) override;

 private:
  void show(std::size_t page);
  float elapsed_ = 0;
  std::size_t page_ = 0;
};

}  // namespace engine
