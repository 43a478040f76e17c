#include "app/scene_check.hpp"

#include <cstdio>

namespace app {
// Filled in with the game's content; until then there is nothing to check.
int check_scenes(const std::string& content_dir) {
  std::printf("scene check: %s (no checks yet)\n", content_dir.c_str());
  return 0;
}
}  // namespace app
