#include "engine/time/routine.hpp"

#include "engine/time/time.hpp"

namespace engine {

namespace {
// Counts elapsed time from the frame after the wait began; a tiny tolerance keeps sums of
// frame times such as 3 x 1/60 from missing 0.05 by a rounding error.
std::function<bool()> elapsed_at_least(float seconds, bool scaled) {
  auto elapsed = std::make_shared<double>(0.0);
  return [elapsed, seconds, scaled] {
    *elapsed += scaled ? time::delta() : time::unscaled_delta();
    return *elapsed + 1e-6 >= seconds;
  };
}
}  // namespace

void WaitSeconds::await_suspend(Routine::Handle h) const { h.promise().ready = elapsed_at_least(seconds, true); }

void WaitRealSeconds::await_suspend(Routine::Handle h) const { h.promise().ready = elapsed_at_least(seconds, false); }

}  // namespace engine
