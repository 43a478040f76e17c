// The game's icon at the sizes desktops ask for: the window shows one, the install puts them all
// into the hicolor theme.
#pragma once

#include <string>

#include "content/builder/jobs.hpp"

namespace content::icons {

inline constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

// Adds one job writing "<out>/Icons/escape-rooms-<size>.png" for every size.
void add_jobs(const std::string& out, Jobs& jobs);

}  // namespace content::icons
