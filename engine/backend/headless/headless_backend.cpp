// The headless backend: no window, no sound device; the screen is a size in pixels.
#include <SDL.h>

#include "engine/backend/backend.hpp"
#include "engine/core/world.hpp"

namespace engine::backend {
namespace {

class Headless : public Backend {
 public:
  explicit Headless(const Options& o) { World::get().set_screen_size({float(o.width), float(o.height)}); }
  void poll_events() override {}
  bool quit_requested() const override { return false; }
  void present() override {}
  bool save_shot(const std::string&, std::string* error) override {
    if (error) *error = "no renderer in this build";
    return false;
  }
  void pace_frame() override {}
  void resize(int w, int h) override { World::get().set_screen_size({float(w), float(h)}); }
  bool windowed() const override { return false; }
};

}  // namespace

std::unique_ptr<Backend> make_headless(const Options& o) { return std::make_unique<Headless>(o); }

std::string default_data_dir() {
  char* p = SDL_GetPrefPath("escape-rooms", "escape");
  if (!p) return ".escape-data";
  std::string out(p);
  SDL_free(p);
  return out;
}

}  // namespace engine::backend
