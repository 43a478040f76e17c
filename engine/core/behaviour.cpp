#include "engine/core/behaviour.hpp"

#include "engine/core/world.hpp"

namespace engine {

void Behaviour::start_routine(Routine r) {
  if (r.done()) return;
  routines_.push_back(std::move(r));
  if (World* w = object().world()) w->routine_begun();
}

void Behaviour::step_routines() {
  // Index loop: a routine may start new routines while it runs.
  for (std::size_t i = 0; i < routines_.size();) {
    Routine r = std::move(routines_[i]);
    bool alive = r.step();
    if (alive) {
      routines_[i] = std::move(r);
      ++i;
    } else {
      routines_.erase(routines_.begin() + static_cast<long>(i));
    }
    if (object().destroy_pending()) return;
  }
}

}  // namespace engine
