/*
 * Brings the engine's process-wide state up step by step and takes it down again. The data folder
 * comes first because the log, the settings file and the preferences live in it, and the log
 * precedes the settings so that refused values can be reported. Teardown clears the world while
 * the services are still up and lets go of the platform last.
 */
#include "engine/runtime/runtime.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/net/http.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/scene_files.hpp"
#include "engine/store/kv_store.hpp"
#include "engine/sys/log.hpp"
#include "engine/sys/settings.hpp"
#include "engine/sys/system.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/input.hpp"

namespace engine {

void connect_world(World& world) {
  world.set_clock(&time::begin_frame);
  world.set_scene_source(&res::scene_files());
}

bool Runtime::start(const Options& o, std::string* error) {
  // Set before any step can fail, so the destructor also undoes a start that returned false
  // halfway.
  started_ = true;
  platform::set_current(o.platform);
  platform::Platform& p = platform::current();

  data_dir_ = o.data_dir.empty() ? p.default_data_dir() : o.data_dir;
  if (!p.files().make_folders(data_dir_)) {
    if (error) *error = "cannot create the data folder " + data_dir_ + ": " + p.files().last_error();
    return false;
  }
  sys::set_data_dir(data_dir_);
  log::set_stderr(o.log_to_stderr);
  owns_log_file_ = o.log_file;
  if (o.log_file) log::set_file(data_dir_ + "/escape.log");

  // Overrides outlive a runtime, so an earlier one's are dropped first. Later sources win:
  // settings.ini, then settings_file, then sets.
  settings::reset();
  if (o.data_dir_settings) settings::load_file(data_dir_ + "/settings.ini");
  if (o.settings_file && !settings::load_file(*o.settings_file, true)) return false;  // logged
  for (const std::string& kv : o.sets) settings::set_from_argument(kv);
  // Runs after the other sources; a setting given as empty counts as not given.
  if (settings::get(settings::kFontFallback).empty() && !o.font_fallback.empty())
    settings::set(settings::kFontFallback, o.font_fallback);
  if (!store::open_preferences(data_dir_)) log::write("preferences could not be opened; starting empty");

  time::reset();
  res::set_content_dir(o.content_dir);
  if (o.register_types) o.register_types();
  ui::install();
  World& world = World::get();
  connect_world(world);
  // The world keeps its hooks for the whole process: added by the first runtime only.
  static bool hooks = false;
  // A second registration would advance the animators twice per frame.
  if (!hooks) {
    hooks = true;
    world.add_late_update_hook(advance_animators);
    world.add_late_update_hook(net::poll);
  }
  world.clear();
  return true;
}

Runtime::~Runtime() {
  if (!started_) return;
  World::get().clear();
  // Saves still being written land before the log and the platform go.
  store::preferences().write_in_background(false);
  if (owns_log_file_) log::set_file("");
  log::set_stderr(true);
  platform::set_current(nullptr);
}

}  // namespace engine
