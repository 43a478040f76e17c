#include "engine/time/routine.hpp"

#include <string>

#include "engine/sys/log.hpp"
#include "engine/time/time.hpp"

namespace engine {

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = nullptr;
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

bool Routine::step() {
  if (done()) return false;
  auto& p = h_.promise();
  if (p.ready && !p.ready()) return true;
  p.ready = nullptr;
  h_.resume();
  if (p.error) {
    try {
      std::rethrow_exception(p.error);
    } catch (const std::exception& e) {
      log::write(std::string("routine ended by an error: ") + e.what());
    } catch (...) {
      log::write("routine ended by an error");
    }
    p.error = nullptr;
    return false;
  }
  return !h_.done();
}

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
