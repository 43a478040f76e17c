// The replay runner: carries out a script of player actions and checks, one command per line.
// Exit status: 0 done, 1 an expectation failed, 2 a script error.
#pragma once
#include <map>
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
  // The part of state() that a JSON pointer starts in: one provider's view when the pointer's
  // first step names one, else the whole state. Kept until a command other than expect runs.
  const nlohmann::json& state_for(const std::string& pointer);
  void run_frames(long n);

 private:
  // One line being carried out: its words, the line itself, and where a failure is described.
  struct Call {
    const std::vector<std::string>& words;
    const std::string& line;
    std::string* error;
  };
  // A command: its name, the arguments it needs at least, and what it does (0 done, 1 an
  // expectation failed, 2 a script error).
  struct Command {
    const char* name;
    std::size_t args;
    int (ReplayRunner::*run)(const Call&);
  };
  static const std::vector<Command>& commands();

  int execute(const std::vector<std::string>& words, const std::string& line, std::string* error);
  void collect();
  engine::Object* object_at(const std::string& path, std::string* error);
  // A pointer down and up at a screen point, a frame each.
  void tap_at(engine::Vec2 p);

  int cmd_tap(const Call& c);
  int cmd_drag(const Call& c);
  int cmd_fire(const Call& c);
  int cmd_type(const Call& c);
  int cmd_control(const Call& c);  // slide, choose, toggle
  int cmd_frames(const Call& c);   // frames, seconds
  int cmd_key(const Call& c);
  int cmd_close_window(const Call& c);
  int cmd_resize(const Call& c);
  int cmd_dump(const Call& c);
  int cmd_inspect(const Call& c);
  int cmd_expect(const Call& c);  // expect, expect-object
  int cmd_expect_sound(const Call& c);
  int cmd_expect_log(const Call& c);
  int cmd_shot(const Call& c);

  engine::backend::Backend& backend_;
  bool real_time_;
  bool stopped_ = false;
  int log_sink_ = 0;
  std::vector<std::string> sounds_since_dump_;
  std::vector<std::string> sounds_since_expect_;
  std::vector<std::string> log_since_expect_;
  std::map<std::string, nlohmann::json> state_parts_;  // by first step; "" for the whole state
};

// An object's facts as `inspect` prints them.
nlohmann::json inspect_object(const engine::Object& o);
// JSON equality where numbers are equal within a small relative tolerance (floats are 32-bit).
bool json_close(const nlohmann::json& a, const nlohmann::json& b);

}  // namespace app
