// The replay runner: carries out a script of player actions and checks, one command per line.
// Exit status: 0 done, 1 an expectation failed, 2 a script error.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/backend/backend.hpp"
#include "engine/core/object.hpp"

namespace app {

class ReplayRunner {
 public:
  // real_time: frames are paced by the backend (watching a replay in a window); otherwise every
  // frame lasts exactly 1/60 s.
  ReplayRunner(engine::backend::Backend& backend, bool real_time);
  ~ReplayRunner();
  int run_file(const std::string& path);
  // Runs the lines of a script; source names it in messages.
  int run_lines(const std::vector<std::string>& lines, const std::string& source);

  // The state as `dump` prints it (without consuming the sounds list).
  nlohmann::json state() const;
  void run_frames(long n);

 private:
  int execute(const std::vector<std::string>& words, const std::string& rest, std::string* error);
  void collect();

  engine::backend::Backend& backend_;
  bool real_time_;
  bool stopped_ = false;
  int log_sink_ = 0;
  std::vector<std::string> sounds_since_dump_;
  std::vector<std::string> sounds_since_expect_;
  std::vector<std::string> log_since_expect_;
};

// An object's facts as `inspect` prints them.
nlohmann::json inspect_object(const engine::Object& o);
// JSON equality where numbers are equal within a small relative tolerance (floats are 32-bit).
bool json_close(const nlohmann::json& a, const nlohmann::json& b);

}  // namespace app
