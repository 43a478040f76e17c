// The replay runner on any script, against the engine fixture scene in the headless backend.
// Lines that only wait (frames, seconds) or write files (shot) are left out: they are bounded, but
// a fuzzer would spend its time in them.
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/replay.hpp"
#include "engine/backend/backend.hpp"
#include "engine/core/world.hpp"
#include "engine/res/resources.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/sys/log.hpp"
#include "engine/ui/input.hpp"
#include "game/register.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::unique_ptr<engine::backend::Backend> backend = [] {
    engine::log::set_stderr(false);
    engine::res::set_content_dir(ESCAPE_FIXTURES_DIR "/engine");
    game::register_all();
    engine::ui::install();
    engine::connect_world(engine::World::get());
    return engine::backend::make_headless({400, 300, false});
  }();
  engine::World& world = engine::World::get();
  if (world.scene_name() != "Fixture" || !world.find("Window")) world.load_scene_now("Fixture");
  std::vector<std::string> lines;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string line; std::getline(in, line);) {
    // The first word as the runner splits it: a leading blank or tab does not hide a shot.
    std::string first;
    std::istringstream(line) >> first;
    if (first == "frames" || first == "seconds" || first == "shot") continue;
    lines.push_back(line);
  }
  app::ReplayRunner runner(*backend, false);
  runner.run_lines(lines, "fuzz");
  return 0;
}
