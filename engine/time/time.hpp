// Game time: the time scale, scaled and unscaled frame time, the fixed simulation step.
#pragma once

namespace engine::time {

float scale();
void set_scale(float s);

// Time of the current frame: scaled by the time scale, and real.
float delta();
float unscaled_delta();
// Seconds of game time (scaled) and real time since the run began.
double game_time();
double unscaled_time();
// The fixed simulation step (setting "time.fixed_step", 0.02 s by default).
float fixed_delta();
long frame_count();

// Starts a new frame of real length real_dt. Called by the frame loop only.
void begin_frame(float real_dt);
// Back to the start values (tests, and a new run).
void reset();

}  // namespace engine::time
