// In-process test harness: runs the engine headless on a content folder, with a fresh data
// folder, and drives it as a player would (taps through the hit test) or directly.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/platform/headless/headless_platform.hpp"
#include "engine/runtime/runtime.hpp"

namespace testing_support {

class Harness {
 public:
  // Loads `scene` from `content_dir` (resource paths are relative to it). The game's types are
  // registered; the screen is width x height pixels; preferences live in a new temporary folder.
  Harness(const std::string& content_dir, const std::string& scene, int width = 1280, int height = 720);
  ~Harness();

  // Runs frames of exactly 1/60 s.
  void frames(int n = 1);
  // A player's tap at the centre of the visible part of PATH ("Name/child/..."): pointer down,
  // one frame, pointer up, one frame. Returns "" on success, else why it missed.
  std::string tap(const std::string& path);
  // A tap at a screen point.
  void tap_at(engine::Vec2 p);
  engine::Object* find(const std::string& path) const;
  // Sounds played since the last call, by clip name.
  std::vector<std::string> sounds();
  // Log lines written since the last call.
  std::vector<std::string> log_lines();
  const std::string& data_dir() const { return data_dir_; }
  // The null platform the harness runs on: the links opened, the network switch.
  engine::platform::Headless& platform() { return *platform_; }

 private:
  std::string data_dir_;
  std::unique_ptr<engine::platform::Headless> platform_;
  std::unique_ptr<engine::Runtime> runtime_;  // after the platform: it goes first
  int sink_ = 0;
  std::vector<std::string> log_;
};

// The fixtures folder of the source tree (tests/fixtures).
std::string fixtures_dir();
// The content folder of the build (generated scenes, pictures and sounds).
std::string built_content_dir();

}  // namespace testing_support
