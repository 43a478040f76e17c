// The scene checker (escape --check-scenes): verifies the game's scenes against what the code
// binds and parses. Prints one line per problem; returns 0 when all scenes pass.
#pragma once
#include <string>

namespace app {
int check_scenes(const std::string& content_dir);
}
