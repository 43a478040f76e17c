/*
 * Keeps one clock state that begin_frame advances and the delta, total and frame count getters
 * read back; the fixed step comes from the settings at each call instead.
 */
#include "engine/time/time.hpp"

#include "engine/sys/settings.hpp"

namespace engine::time {
namespace {
struct State {
  float scale = 1;
  float delta = 0;
  float unscaled_delta = 0;
  double game_time = 0;
  double unscaled_time = 0;
  long frames = 0;
};
State& st() {
  static State s;
  return s;
}
}  // namespace

float scale() { return st().scale; }
void set_scale(float s) { st().scale = s < 0 ? 0 : s; }
float delta() { return st().delta; }
float unscaled_delta() { return st().unscaled_delta; }
double game_time() { return st().game_time; }
double unscaled_time() { return st().unscaled_time; }
float fixed_delta() { return settings::get_float(settings::kFixedStep, 0.02f); }
long frame_count() { return st().frames; }

void begin_frame(float real_dt) {
  State& s = st();
  s.unscaled_delta = real_dt;
  // A set_scale made after this shows only from the next begin_frame; at scale 0.5, a 0.02 s frame
  // adds 0.01 s.
  s.delta = real_dt * s.scale;
  s.game_time += s.delta;
  s.unscaled_time += real_dt;
  ++s.frames;
}

void reset() { st() = State{}; }

}  // namespace engine::time
