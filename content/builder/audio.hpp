// Synthesised sounds: the fourteen effects the rules and panels play, and the two music loops.
#pragma once

#include <string>

#include "content/builder/jobs.hpp"

namespace content::audio {

// Adds one job per sound, each writing "<out>/Audio/<name>.wav".
void add_jobs(const std::string& out, Jobs& jobs);

}  // namespace content::audio
