/*
 * Brings up the engine without a window for one test and tears it down again. The constructor
 * starts the runtime on a fresh data folder, then loads the scene into the one shared World; after
 * that a test advances it with frames() or sends taps, which queue pointer events and run the
 * frames that handle them. Sounds and log lines pile up between calls and are handed over once.
 */
#include "support/harness.hpp"

#include <filesystem>
#include <random>

#include "engine/audio/audio.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/sys/log.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input.hpp"
#include "game/register.hpp"

namespace testing_support {
namespace fs = std::filesystem;

std::string fixtures_dir() { return ESCAPE_FIXTURES_DIR; }
std::string built_content_dir() { return ESCAPE_CONTENT_DIR; }

Harness::Harness(const std::string& content_dir, const std::string& scene, int width, int height) {
  std::random_device rd;
  data_dir_ = (fs::temp_directory_path() / ("escape-test-" + std::to_string(rd()))).string();
  platform_ = engine::platform::make_headless(data_dir_);
  engine::Runtime::Options o;
  o.platform = platform_.get();
  o.data_dir = data_dir_;
  o.log_file = false;
  o.log_to_stderr = false;
  o.data_dir_settings = false;
  o.font_fallback = built_content_dir() + "/Fonts/DejaVuSans.ttf";
  o.content_dir = content_dir;
  o.register_types = game::register_all;
  runtime_ = std::make_unique<engine::Runtime>();
  runtime_->start(o, nullptr);
  // The sink is added after start-up but before the scene loads, so the first log_lines() can
  // include lines from loading and none from starting the runtime.
  sink_ = engine::log::add_sink([this](std::string_view l) { log_.emplace_back(l); });
  // Sounds and the World are global, so leftovers from an earlier harness in the same process are
  // thrown away before the new scene loads.
  engine::audio::take_played();
  engine::World::get().clear();
  engine::World::get().set_screen_size({float(width), float(height)});
  engine::World::get().load_scene_now(scene);
}

// The order matters: the World is emptied while the runtime still exists, the sink goes before the
// log_ it writes to, and the data folder is deleted last, once the runtime is gone.
Harness::~Harness() {
  engine::World::get().clear();
  engine::log::remove_sink(sink_);
  runtime_.reset();
  std::error_code ec;
  fs::remove_all(data_dir_, ec);
}

void Harness::frames(int n) {
  for (int i = 0; i < n; ++i) engine::World::get().frame(1.0f / 60.0f);
}

// Down and up are handled in separate frames, so one tap moves the game on by two frames, or 1/30
// s.
void Harness::tap_at(engine::Vec2 p) {
  engine::World::get().queue_pointer({engine::PointerEvent::Kind::kDown, p, 0});
  frames(1);
  engine::World::get().queue_pointer({engine::PointerEvent::Kind::kUp, p, 0});
  frames(1);
}

std::string Harness::tap(const std::string& path) {
  engine::Object* o = find(path);
  if (!o) return "no active object " + path;
  // Asks the UI where a player would touch the object and what would receive it. A covered object
  // fails with the name of whatever is in front, and no event is sent.
  const engine::ui::PlayerTap t = engine::ui::player_tap(*o);
  if (!t.visible) return path + " has no visible part";
  if (!t.reaches) return path + ": the tap hit " + (t.hit ? t.hit->object().name() : std::string("nothing"));
  tap_at(t.point);
  return "";
}

engine::Object* Harness::find(const std::string& path) const { return engine::World::get().find_path(path); }

std::vector<std::string> Harness::sounds() { return engine::audio::take_played(); }

std::vector<std::string> Harness::log_lines() {
  std::vector<std::string> out;
  // The swap leaves log_ empty, which is what makes the next call start from here.
  out.swap(log_);
  return out;
}

}  // namespace testing_support
