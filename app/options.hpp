// The command line of the game executable.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  std::optional<std::string> replay;
  std::optional<std::string> data_dir;
  std::optional<std::string> content_dir;
  std::optional<std::string> settings_file;
  std::string scene = "Title";
  std::vector<std::string> sets;  // KEY=VALUE
  int width = 1280, height = 720;
  bool size_given = false;  // else the size the window had last time
  bool fullscreen = false;
  long frames = -1;  // headless without a replay: how many frames to run
  bool check_scenes = false;
  std::optional<std::string> solve;        // a stage scene to explore
  std::optional<std::string> solve_out;    // its shortest way as a replay
  bool solve_every_order = false;          // its codes entered in every order
  std::optional<std::string> steps_along;  // a replay whose lasting steps must all have hints
  long monkey = -1;                        // --monkey N: N random actions with invariants checked after each
  unsigned long seed = 1;                  // --seed S for the monkey
  bool help = false;
  bool version = false;
};

// Parses argv; on an error returns nullopt and fills *error.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string* error);
// The short form, shown after a wrong argument.
const char* usage();
// --help: every option, the folders the game uses and its exit statuses.
std::string help_text();
// --version: the product name and version.
std::string version_text();

}  // namespace app
