// The game executable: command line, set-up of the engine, the frame loop, the replay runner.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "app/replay.hpp"
#include "app/scene_check.hpp"
#include "engine/anim/animator.hpp"
#include "engine/backend/backend.hpp"
#include "engine/core/world.hpp"
#include "engine/net/http.hpp"
#include "engine/res/resources.hpp"
#include "engine/store/kv_store.hpp"
#include "engine/sys/log.hpp"
#include "engine/sys/settings.hpp"
#include "engine/sys/system.hpp"
#include "engine/ui/input.hpp"
#include "game/register.hpp"

namespace {

std::string content_dir_for(const app::Options& o) {
  if (o.content_dir) return *o.content_dir;
  return ESCAPE_CONTENT_DIR;
}

int run(const app::Options& o) {
  namespace fs = std::filesystem;
  std::string data_dir = o.data_dir ? *o.data_dir : engine::backend::default_data_dir();
  std::error_code ec;
  fs::create_directories(data_dir, ec);
  if (ec) {
    std::fprintf(stderr, "cannot create the data folder %s: %s\n", data_dir.c_str(), ec.message().c_str());
    return 2;
  }
  engine::sys::set_data_dir(data_dir);
  engine::log::set_file((fs::path(data_dir) / "escape.log").string());
  engine::settings::load_file((fs::path(data_dir) / "settings.ini").string());
  if (o.settings_file && !engine::settings::load_file(*o.settings_file)) {
    std::fprintf(stderr, "cannot read settings file %s\n", o.settings_file->c_str());
    return 2;
  }
  for (const std::string& kv : o.sets) engine::settings::set_from_argument(kv);
  if (engine::settings::get(engine::settings::kFontFallback).empty())
    engine::settings::set(engine::settings::kFontFallback, std::string(ESCAPE_CONTENT_DIR) + "/Fonts/DejaVuSans.ttf");
  if (!engine::store::open_preferences(data_dir)) engine::log::write("preferences could not be opened; starting empty");

  engine::res::set_content_dir(content_dir_for(o));
  if (o.check_scenes) return app::check_scenes(content_dir_for(o));

  game::register_all();
  engine::ui::install();
  engine::World& world = engine::World::get();
  world.add_late_update_hook(engine::advance_animators);
  world.add_late_update_hook(engine::net::poll);

  engine::backend::Options bo{o.width, o.height, o.fullscreen};
  std::unique_ptr<engine::backend::Backend> backend;
  if (o.headless) {
    backend = engine::backend::make_headless(bo);
  } else {
    std::string why;
    backend = engine::backend::make_window(bo, &why);
    if (!backend) {
      std::fprintf(stderr, "%s\n", why.c_str());
      return 2;
    }
  }
  if (!world.load_scene_now(o.scene)) {
    std::fprintf(stderr, "cannot load the scene %s from %s\n", o.scene.c_str(), content_dir_for(o).c_str());
    return 2;
  }

  int rc = 0;
  if (o.replay) {
    app::ReplayRunner runner(*backend, backend->windowed());
    rc = runner.run_file(*o.replay);
  } else if (o.headless) {
    app::ReplayRunner runner(*backend, false);
    runner.run_frames(o.frames < 0 ? 60 : o.frames);
  } else {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (!backend->quit_requested()) {
      backend->poll_events();
      auto now = clock::now();
      float dt = std::chrono::duration<float>(now - last).count();
      last = now;
      // A long stall (a dragged window) must not become one huge step of game time.
      world.frame(dt > 0.1f ? 0.1f : dt);
      backend->present();
      backend->pace_frame();
    }
  }
  world.clear();
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = app::parse_options(args, &error);
  if (!options) {
    std::fprintf(stderr, "%s\n%s", error.c_str(), app::usage());
    return 2;
  }
  if (options->help) {
    std::printf("%s", app::usage());
    return 0;
  }
  return run(*options);
}
