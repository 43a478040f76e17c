// The monkey test: random taps, drags, resizes and keys from a seed, with the game's invariants
// checked after every one. A failure prints the seed and writes a replay that repeats the run.
#pragma once
#include <string>

#include "engine/backend/backend.hpp"

namespace app {

// Runs `taps` random actions on the loaded scene. Returns 0 when every invariant held, 1 on a
// failure (seed, step and reproducing replay printed; the replay is written to replay_path).
int run_monkey(engine::backend::Backend& backend, long taps, unsigned long seed, const std::string& scene,
               const std::string& replay_path);

}  // namespace app
