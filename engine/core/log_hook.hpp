// Where the lines of the object core go. The core sits below the debug log, so the log hands its
// writer down at start-up; until then (or in a program without the log) lines go to stderr.
#pragma once
#include <string_view>

namespace engine::core {

using LogWriter = void (*)(std::string_view line);
void set_log_writer(LogWriter w);
void log_line(std::string_view line);

}  // namespace engine::core
