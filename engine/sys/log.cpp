#include "engine/sys/log.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>

#include "engine/core/log_hook.hpp"
#include "engine/platform/platform.hpp"

namespace engine::log {
namespace {
// The file goes through the platform's files: a port decides where a log may be kept.
platform::FileLayer& fs() { return platform::current().files(); }

struct State {
  int file = -1;
  std::string path;
  long max_bytes = kDefaultMaxFileBytes;
  long bytes = 0;  // in the file now
  bool to_stderr = true;
  int next_id = 1;
  std::map<int, std::function<void(std::string_view)>> sinks;
};
State& state() {
  static State s;
  return s;
}

// Local time to the millisecond, as a reader of the file wants it beside each line.
std::string timestamp() {
  using namespace std::chrono;
  const auto now = platform::current().wall_clock();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  const long ms = static_cast<long>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  char out[48];
  std::snprintf(out, sizeof out, "%s.%03ld", buf, ms);
  return out;
}

// The full file becomes <path>.1 (replacing an older one) and a fresh file starts.
void open_file(State& s, bool rotate) {
  if (s.file >= 0) fs().close(s.file);
  s.file = -1;
  if (s.path.empty()) return;
  if (rotate) fs().rename(s.path, s.path + ".1");
  std::int64_t size = 0;
  s.file = fs().open_append(s.path, &size);
  s.bytes = s.file >= 0 ? static_cast<long>(size) : 0;
  if (s.file >= 0 && !rotate && s.bytes >= s.max_bytes) open_file(s, true);
}
// The object core writes its lines here from the start: it cannot include the log itself.
[[maybe_unused]] const bool g_core_writes_here = (core::set_log_writer(&write), true);
}  // namespace

void write(std::string_view line) {
  State& s = state();
  if (s.to_stderr) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
  if (s.file >= 0) {
    if (s.bytes >= s.max_bytes) open_file(s, true);
    if (s.file >= 0) {
      std::string entry = timestamp();
      entry += ' ';
      entry += line;
      entry += '\n';
      if (fs().write(s.file, entry)) s.bytes += static_cast<long>(entry.size());
    }
  }
  // Copy so a sink may remove itself while being called.
  auto sinks = s.sinks;
  for (auto& [id, sink] : sinks) sink(line);
}

void set_file(const std::string& path, long max_bytes) {
  State& s = state();
  s.path = path;
  s.max_bytes = max_bytes > 0 ? max_bytes : kDefaultMaxFileBytes;
  open_file(s, false);
}

void set_stderr(bool on) { state().to_stderr = on; }

int add_sink(std::function<void(std::string_view)> sink) {
  State& s = state();
  int id = s.next_id++;
  s.sinks[id] = std::move(sink);
  return id;
}

void remove_sink(int id) { state().sinks.erase(id); }

void Capped::write(std::string_view line) {
  if (total_++ < max_) log::write(line);
}

void Capped::finish() {
  if (finished_) return;
  finished_ = true;
  if (total_ > max_) log::write(std::to_string(total_ - max_) + " more " + what_more_);
}

}  // namespace engine::log
