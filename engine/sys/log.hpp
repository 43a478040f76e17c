// The debug log: one line per call, to stderr, to a file in the data folder, and to in-memory sinks.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace engine::log {

// Writes one line. Lines have no levels; the text is written as given.
void write(std::string_view line);

// Sends every later line also to this file (appending); an empty path stops the file output.
void set_file(const std::string& path);
// Turns the stderr copy on or off (on by default).
void set_stderr(bool on);

// A sink receives every line written while it is registered. Returns an id for remove_sink.
int add_sink(std::function<void(std::string_view)> sink);
void remove_sink(int id);

}  // namespace engine::log
