// Routines: C++20 coroutines that wait for a condition or a frame (the waits in game time are in
// engine/time/routine.hpp, above the core).
//
//   engine::Routine blink() { while (true) { co_await engine::wait_seconds(0.5f); ... } }
//   behaviour.start_routine(blink());
//
// A routine runs at once up to its first wait, is resumed by the frame loop when the wait is
// over, and is destroyed with the behaviour that started it.
#pragma once
#if __has_include(<coroutine>)
#include <coroutine>
#else
// The web build's C++ library (emscripten's, older) has the coroutine types only in their
// experimental place; the compiler finds them there too.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
#include <exception>
#include <functional>
#include <memory>

namespace engine {

class Routine {
 public:
  struct promise_type {
    // Returns true when the routine may go on; called once per frame while it waits.
    std::function<bool()> ready;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
    std::exception_ptr error;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool done() const { return !h_ || h_.done(); }
  // Resumes the routine when its wait is over. Returns false once it has finished.
  // An exception thrown inside ends the routine and is written to the log.
  bool step();

 private:
  Handle h_;
};

// Waits until the condition holds (tested once per frame, first in the next frame).
// With GCC 12, bind the awaiter to a named local before awaiting it:
//   auto reply = engine::wait_until([req] { return req->done(); });
//   co_await reply;
// Awaiting the temporary directly makes that compiler destroy the captured lambda twice.
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { h.promise().ready = condition; }
  void await_resume() const noexcept {}
};
inline WaitUntil wait_until(std::function<bool()> c) { return {std::move(c)}; }

// Waits one frame.
inline WaitUntil next_frame() {
  return {[] { return true; }};
}

}  // namespace engine
