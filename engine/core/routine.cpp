/*
 * Moves, frees and advances coroutine handles, each with one owner; step() tests the wait, resumes
 * the body and logs an exception that ended it.
 */
#include "engine/core/routine.hpp"

#include <string>

#include "engine/core/log_hook.hpp"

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
  // Cleared before resuming, because the body may set its next condition while it runs.
  p.ready = nullptr;
  h_.resume();
  if (p.error) {
    try {
      std::rethrow_exception(p.error);
    } catch (const std::exception& e) {
      core::log_line(std::string("routine ended by an error: ") + e.what());
    } catch (...) {
      core::log_line("routine ended by an error");
    }
    p.error = nullptr;
    return false;
  }
  return !h_.done();
}

}  // namespace engine
