#include "engine/sys/log.hpp"

#include <cstdio>
#include <map>

namespace engine::log {
namespace {
struct State {
  FILE* file = nullptr;
  bool to_stderr = true;
  int next_id = 1;
  std::map<int, std::function<void(std::string_view)>> sinks;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

void write(std::string_view line) {
  State& s = state();
  if (s.to_stderr) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
  if (s.file) {
    std::fprintf(s.file, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(s.file);
  }
  // Copy so a sink may remove itself while being called.
  auto sinks = s.sinks;
  for (auto& [id, sink] : sinks) sink(line);
}

void set_file(const std::string& path) {
  State& s = state();
  if (s.file) std::fclose(s.file);
  s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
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
