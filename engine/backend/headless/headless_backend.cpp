// The headless backend: no window, no sound device; the screen is a size in pixels. Shots are
// drawn by the window's painter into an offscreen software renderer, so no video subsystem
// (and no display) is needed.
#include <SDL.h>

#include <cmath>

#include "engine/backend/backend.hpp"
#include "engine/backend/draw/painter.hpp"
#include "engine/backend/keys.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"

namespace engine::backend {
namespace {

class Headless : public Backend {
 public:
  explicit Headless(const Options& o) { World::get().set_screen_size({float(o.width), float(o.height)}); }
  ~Headless() override {
    painter_.reset();  // its textures belong to the renderer
    if (target_) SDL_DestroyTexture(target_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  void poll_events() override {}
  bool quit_requested() const override { return false; }
  void present() override {}
  bool save_shot(const std::string& path, std::string* error) override {
    Vec2 s = World::get().screen_size();
    int w = static_cast<int>(std::lround(s.x)), h = static_cast<int>(std::lround(s.y));
    if (!ensure_target(w, h, error)) return false;
    SDL_SetRenderTarget(renderer_, target_);
    // A shot right after a resize must not show the old fit.
    ui::fit_canvases();
    painter_->draw(World::get(), w, h);
    bool ok = draw::save_png(renderer_, w, h, path, error);
    SDL_SetRenderTarget(renderer_, nullptr);
    return ok;
  }
  void pace_frame() override {}
  void resize(int w, int h) override {
    World::get().set_screen_size({float(w), float(h)});
    ui::fit_canvases();
  }
  bool windowed() const override { return false; }
  bool press_key(const std::string& name) override {
    auto k = parse_key(name);
    if (!k) return false;
    if (!is_fullscreen_toggle(*k)) deliver_key(*k, false);  // no window to make full screen
    return true;
  }

 private:
  // The renderer lives on a 1 x 1 surface and draws into a target texture of the screen size,
  // so a resize keeps the renderer and with it every decoded picture.
  bool ensure_target(int w, int h, std::string* error) {
    if (!renderer_) {
      surface_ = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
      renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
      if (!renderer_) {
        if (error) *error = std::string("no software renderer: ") + SDL_GetError();
        return false;
      }
      painter_ = std::make_unique<draw::Painter>(renderer_);
    }
    if (target_ && (w != target_w_ || h != target_h_)) {
      SDL_DestroyTexture(target_);
      target_ = nullptr;
    }
    if (!target_) {
      target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
      if (!target_) {
        if (error) *error = std::string("no offscreen target: ") + SDL_GetError();
        return false;
      }
      target_w_ = w;
      target_h_ = h;
    }
    return true;
  }

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* target_ = nullptr;
  int target_w_ = 0, target_h_ = 0;
  std::unique_ptr<draw::Painter> painter_;
};

}  // namespace

std::unique_ptr<Backend> make_headless(const Options& o) { return std::make_unique<Headless>(o); }

}  // namespace engine::backend
