// The engine's single instances (platform, data folder, log, settings, store, time, content,
// registry, world and its frame hooks) set up in one order and torn down in the reverse one.
// The game executable and the test harness both start the engine through here.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/platform.hpp"

namespace engine {

class World;

// Gives a world what the core leaves to the layers above it: the frame clock and the scene files.
// The runtime does it for the game's world; a test that runs a world without the runtime calls it.
void connect_world(World& world);

class Runtime {
 public:
  struct Options {
    platform::Platform* platform = nullptr;  // not owned; nullptr: the headless one
    std::string data_dir;                    // "": the platform's own
    bool log_file = true;                    // escape.log in the data folder
    bool log_to_stderr = true;
    bool data_dir_settings = true;             // settings.ini in the data folder
    std::optional<std::string> settings_file;  // must be there
    std::vector<std::string> sets;             // KEY=VALUE, applied last
    std::string font_fallback;                 // draw.font_fallback unless a setting gave one
    std::string content_dir;
    std::function<void()> register_types;  // the game's behaviours and methods
  };

  Runtime() = default;
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  ~Runtime();

  // Sets everything up; false when the game cannot start (the caller exits with status 2), with
  // the reason in *error unless the log has already said it.
  bool start(const Options& o, std::string* error);
  const std::string& data_dir() const { return data_dir_; }

 private:
  bool started_ = false;
  bool owns_log_file_ = false;
  std::string data_dir_;
};

}  // namespace engine
