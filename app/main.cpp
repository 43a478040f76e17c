// The game executable: command line, set-up of the engine, the frame loop, the replay runner.
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/monkey.hpp"
#include "app/options.hpp"
#include "app/replay.hpp"
#include "app/scene_check.hpp"
#include "app/solver.hpp"
#include "app/window_memory.hpp"
#include "engine/backend/backend.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/program.hpp"
#include "engine/res/resources.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/store/kv_store.hpp"
#include "engine/sys/log.hpp"
#include "engine/sys/settings.hpp"
#include "engine/sys/system.hpp"
#include "game/register.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include "engine/platform/web/browser.hpp"
#include "engine/ui/input.hpp"
#endif

namespace {

namespace fs = std::filesystem;

// The game's own content, found relative to the executable so that the game runs wherever it was
// installed, unpacked or copied: a content folder beside it first, then the install's share
// folder, then the content folder of the build the executable lies in.
std::optional<std::string> own_content_dir() {
  const auto dir = engine::platform::program_dir();
  if (!dir) return std::nullopt;
  for (const char* relative : {"content", ESCAPE_CONTENT_FROM_INSTALL, ESCAPE_CONTENT_FROM_BUILD}) {
    const fs::path candidate = (fs::path(*dir) / relative).lexically_normal();
    std::error_code ec;
    if (fs::is_regular_file(candidate / "Scenes" / "Title.json", ec)) return candidate.string();
  }
  return std::nullopt;
}

#ifdef __EMSCRIPTEN__
// The page's tests read the game's state as the replay runner's dump shows it.
app::ReplayRunner* g_page_state = nullptr;

// The browser owns the frame loop: run() returns at once, and the backend lives on in the loop.
// A hidden page gets no animation frames, so the time away is no step of game time either.
int run_in_browser(std::unique_ptr<engine::backend::Backend> owned) {
  engine::backend::Backend* backend = owned.release();
  g_page_state = new app::ReplayRunner(*backend, true);
  auto last = std::chrono::steady_clock::now();
  engine::platform::web::run_frame_loop([backend, last]() mutable {
    backend->poll_events();
    const auto now = std::chrono::steady_clock::now();
    const float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    if (!backend->active()) return !backend->quit_requested();
    engine::World::get().frame(dt > 0.1f ? 0.1f : dt);
    backend->present();
    if (backend->frames_presented() == 1)
      EM_ASM({ window.titleFirstFrameMs = window.titleFirstFrameMs || performance.now(); });
    return !backend->quit_requested();
  });
  return 0;
}
#endif

int run(const app::Options& o) {
#ifdef __EMSCRIPTEN__
  // The browser's frame loop goes on after run() has returned: so do the platform and the runtime.
  static const std::unique_ptr<engine::platform::Platform> platform = engine::platform::make_native();
#else
  const std::unique_ptr<engine::platform::Platform> platform = engine::platform::make_native();
#endif
  const std::optional<std::string> own_content = own_content_dir();
  if (!o.content_dir && !own_content) {
    const auto dir = engine::platform::program_dir();
    std::fprintf(stderr,
                 "cannot find the game's content: none of content, %s or %s beside %s holds Scenes/Title.json "
                 "(--content DIR names it)\n",
                 ESCAPE_CONTENT_FROM_INSTALL, ESCAPE_CONTENT_FROM_BUILD, dir ? dir->c_str() : "the executable");
    return 2;
  }
  const std::string content_dir = o.content_dir ? *o.content_dir : *own_content;
  // The solver clears stages, which records progress: it keeps to a folder of its own.
  std::string data_dir = o.data_dir ? *o.data_dir
                         : o.solve
                             ? (fs::temp_directory_path() / ("escape-solve-" + std::to_string(::getpid()))).string()
                             : platform->default_data_dir();
  engine::Runtime::Options ro;
  ro.platform = platform.get();
  ro.data_dir = data_dir;
  ro.settings_file = o.settings_file;
  ro.sets = o.sets;
  // A fixture content folder without a font still draws its texts in the game's own.
  if (own_content) ro.font_fallback = (fs::path(*own_content) / "Fonts" / "DejaVuSans.ttf").string();
  ro.content_dir = content_dir;
  ro.register_types = game::register_all;
#ifdef __EMSCRIPTEN__
  static engine::Runtime runtime;
#else
  engine::Runtime runtime;
#endif
  std::string why;
  if (!runtime.start(ro, &why)) {
    if (!why.empty()) std::fprintf(stderr, "%s\n", why.c_str());
    return 2;
  }
  if (o.check_scenes) return app::check_scenes(content_dir);
  engine::World& world = engine::World::get();
  std::error_code ec;

  engine::backend::Options bo{o.width, o.height, o.fullscreen};
  // A window opens as it was left, unless the command line says otherwise.
  if (auto last = o.headless ? std::nullopt : app::load_window_placement(data_dir)) {
    if (!o.size_given) bo.width = last->width, bo.height = last->height;
    if (!o.fullscreen) bo.fullscreen = last->fullscreen;
  }
  std::unique_ptr<engine::backend::Backend> backend;
  if (o.headless) {
    backend = engine::backend::make_headless(bo);
  } else {
    backend = engine::backend::make_window(bo, &why);
    if (!backend) {
      std::fprintf(stderr, "%s\n", why.c_str());
      return 2;
    }
    // A frame never waits on the disk: saves are written beside the game (the runtime waits for
    // them at the end).
    engine::store::preferences().write_in_background(true);
  }
  if (o.solve) {
    int rc = app::solve_stage({*o.solve, o.solve_out, o.solve_every_order});
    world.clear();
    if (!o.data_dir) fs::remove_all(data_dir, ec);
    return rc;
  }
  // The world's one log line (on the standard error too) names the file and what is wrong.
  if (!world.load_scene_now(o.scene)) return 2;

  int rc = 0;
  if (o.monkey >= 0) {
    rc = app::run_monkey(*backend, o.monkey, o.seed, o.scene,
                         (fs::path(data_dir) / ("monkey-" + std::to_string(o.seed) + ".replay")).string());
  } else if (o.steps_along) {
    app::ReplayRunner runner(*backend, false);
    rc = app::check_steps_along(runner, *o.steps_along);
  } else if (o.replay) {
    app::ReplayRunner runner(*backend, backend->windowed());
    rc = runner.run_file(*o.replay);
  } else if (o.headless) {
    app::ReplayRunner runner(*backend, false);
    runner.run_frames(o.frames < 0 ? 60 : o.frames);
  } else {
#ifdef __EMSCRIPTEN__
    return run_in_browser(std::move(backend));
#endif
    // Frame times come from the platform's clock.
    auto last = platform->monotonic();
    while (!backend->quit_requested()) {
      backend->poll_events();
      // Hidden or in the background: no frames (and no sound) until the window is back, and
      // the time away is not one long step of game time.
      if (!backend->active()) {
        while (!backend->wait_until_active(std::chrono::seconds(1)) && !backend->quit_requested()) {}
        last = platform->monotonic();
        continue;
      }
      auto now = platform->monotonic();
      float dt = std::chrono::duration<float>(now - last).count();
      last = now;
      // A long stall (a dragged window) must not become one huge step of game time.
      world.frame(dt > 0.1f ? 0.1f : dt);
      backend->present();
      backend->pace_frame();
    }
  }
  if (auto placement = backend->placement()) app::save_window_placement(data_dir, *placement);
  world.clear();
  return rc;
}

}  // namespace

#ifdef __EMSCRIPTEN__
// What the page's tests read of the game, as JSON text valid until the next call.
extern "C" {

// The state dump, as the replay runner's `dump` prints it.
EMSCRIPTEN_KEEPALIVE const char* escape_web_state() {
  static std::string text;
  text = g_page_state ? g_page_state->state().dump() : "null";
  return text.c_str();
}

// An object's facts, as the replay runner's `inspect` prints them; null for no such object.
EMSCRIPTEN_KEEPALIVE const char* escape_web_inspect(const char* path) {
  static std::string text;
  engine::Object* o = engine::World::get().find_path(path ? path : "");
  text = o ? app::inspect_object(*o).dump() : "null";
  return text.c_str();
}

// Where a tap reaches an object: the part of it on screen, in world pixels (y up), with the
// screen's size; null when none of it is on screen.
EMSCRIPTEN_KEEPALIVE const char* escape_web_rect(const char* path) {
  static std::string text;
  engine::World& world = engine::World::get();
  engine::Object* o = world.find_path(path ? path : "");
  const engine::Vec2 screen = world.screen_size();
  const engine::WorldRect r =
      o ? engine::ui::visible_rect(*o).intersect({0, 0, screen.x, screen.y}) : engine::WorldRect{};
  text = !o || r.empty() ? "null"
                         : nlohmann::json{{"min_x", r.min_x}, {"min_y", r.min_y},     {"max_x", r.max_x},
                                          {"max_y", r.max_y}, {"screen_w", screen.x}, {"screen_h", screen.y}}
                               .dump();
  return text.c_str();
}

}  // extern "C"
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Decoded pictures and their scaled copies are large blocks that come and go with the rooms.
  // glibc raises its threshold for giving a block its own mapping each time such a block is
  // freed, and then keeps the freed memory in its heap; a fixed threshold gives it back at once.
  // It is below a picture tile (256 x 256 pixels). The picture workers allocate little but those
  // blocks, so one heap serves every thread: each worker's own heap kept 1 to 2 MiB freed.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_ARENA_MAX, 1);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = app::parse_options(args, &error);
  if (!options) {
    std::fprintf(stderr, "%s\n%s", error.c_str(), app::usage());
    return 2;
  }
  if (options->help) {
    std::printf("%s", app::help_text().c_str());
    return 0;
  }
  if (options->version) {
    std::printf("%s", app::version_text().c_str());
    return 0;
  }
  return run(*options);
}
