// The debug log: one line per call, to stderr, to a file in the data folder, and to in-memory sinks.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace engine::log {

// Writes one line. Lines have no levels; the text is written as given.
void write(std::string_view line);

// Sends every later line also to this file (appending), each after its local time; an empty path
// stops the file output. A file that reaches max_bytes is kept as <path>.1 (replacing the one
// before) and a new one started, so the log never grows without bound.
inline constexpr long kDefaultMaxFileBytes = 1 << 20;
void set_file(const std::string& path, long max_bytes = kDefaultMaxFileBytes);
// Turns the stderr copy on or off (on by default).
void set_stderr(bool on);

// A sink receives every line written while it is registered. Returns an id for remove_sink.
int add_sink(std::function<void(std::string_view)> sink);
void remove_sink(int id);

// Lines of one cause (damaged lines of one file, say): the first few are written, the rest only
// counted, and finish() (or the destructor) writes one line with the count. A file of junk then
// costs a few lines, not one per line of junk.
class Capped {
 public:
  explicit Capped(std::string what_more, int max_lines = 3) : what_more_(std::move(what_more)), max_(max_lines) {}
  ~Capped() { finish(); }
  Capped(const Capped&) = delete;
  Capped& operator=(const Capped&) = delete;
  void write(std::string_view line);
  // "<count> more <what_more>", when lines were left out.
  void finish();
  long total() const { return total_; }

 private:
  std::string what_more_;
  int max_;
  long total_ = 0;
  bool finished_ = false;
};

}  // namespace engine::log
