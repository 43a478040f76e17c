// Behaviours: components whose hooks the engine calls (creation, start, every frame, destroy).
#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace engine {

// A component with settings read from the scene file.
class Configurable : public Component {
 public:
  // Reads the component's fields from its scene-file entry (everything but "type").
  virtual void configure(const nlohmann::json& /*fields*/) {}
  // After the whole tree of a scene or template exists: finds the objects named in the fields
  // (call targets, toggle groups). lookup searches the new tree, then the whole world.
  virtual void resolve(const std::function<Object*(const std::string&)>& /*lookup*/) {}
};

class Behaviour : public Configurable {
 public:
  // When the object is created (scene load or template copy), once, while active.
  virtual void awake() {}
  // Once, before the behaviour's first frame.
  virtual void start() {}
  // Every frame while the object is active in the hierarchy and the behaviour enabled. Most
  // behaviours (every image and text) have nothing to do here: the first call of this base
  // version marks them, and the world calls them no more. An override need not call it.
  virtual void update() { updates_ = false; }
  // When the object is destroyed (also by a scene load).
  virtual void on_destroy() {}

  bool enabled = true;

  // Starts a routine owned by this behaviour; it runs at once up to its first wait.
  void start_routine(Routine r);
  void stop_all_routines() { routines_.clear(); }
  bool has_routines() const { return !routines_.empty(); }

 private:
  friend class World;
  void step_routines();
  bool awoken_ = false;
  bool started_ = false;
  bool updates_ = true;
  std::vector<Routine> routines_;
};

}  // namespace engine
