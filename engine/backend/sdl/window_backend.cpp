// The window backend (SDL2): a resizable window drawn by the shared painter, mouse and touch as
// pointer events at the coordinates a headless tap uses, keyboard text for input fields, sound
// through SDL2_mixer, frame pacing by vsync or by sleeping.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>
#include <tuple>

#include <unistd.h>

#include "engine/backend/asset_rw.hpp"
#include "engine/backend/backend.hpp"
#include "engine/backend/draw/painter.hpp"
#include "engine/backend/frame_trace.hpp"
#include "engine/backend/keys.hpp"
#include "engine/backend/sdl/game_pad.hpp"
#include "engine/backend/sdl/mixer_device.hpp"
#ifdef __EMSCRIPTEN__
#include "engine/backend/web/keyboard.hpp"
#endif
#include "engine/core/world.hpp"
#include "engine/platform/platform.hpp"
#include "engine/res/media_check.hpp"
#include "engine/res/resources.hpp"
#include "engine/sys/log.hpp"
#include "engine/sys/system.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/keys.hpp"

namespace engine::backend {
namespace {

constexpr double kFramePeriod = 1.0 / 60.0;
// Below this the panels' smallest texts (16 px at 1280 x 720) would shrink under 12 px.
constexpr int kMinWidth = 960, kMinHeight = 540;

class Window : public Backend {
 public:
  Window(SDL_Window* window, SDL_Renderer* renderer, bool vsync, const Options& o)
      : window_(window),
        renderer_(renderer),
        vsync_(vsync),
        painter_(std::make_unique<draw::Painter>(renderer, true)),
        windowed_w_(o.width),
        windowed_h_(o.height) {
    ui::reset_quit();
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
      pads_ = std::make_unique<GamePads>();
    else
      log::write(std::string("game pads: none can be used: ") + SDL_GetError());
    last_poll_ = Clock::now();
    // SDL starts with text input on; the keyboard only types into a focused field.
    SDL_StopTextInput();
    sync_screen_size();
    // Opening the sound device takes tens of milliseconds, and a failed open waits about
    // 100 ms more for SDL's device watcher to stop: neither holds up the first frame. The
    // game plays silent until the device is there.
#ifdef __EMSCRIPTEN__
    // No threads in the browser, and opening is quick there: the browser's audio context starts
    // suspended, and SDL resumes it at the first tap or key (browsers refuse sound before one);
    // the music waits where it is until then.
    opened_audio_ = make_mixer_device(&audio_failure_);
    take_audio();
#else
    audio_opener_ = std::thread([this] {
      opened_audio_ = make_mixer_device(&audio_failure_);
      audio_ready_ = true;
    });
#endif
    next_frame_ = Clock::now();
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) refresh_rate_ = mode.refresh_rate;
  }

  ~Window() override {
    if (audio_opener_.joinable()) audio_opener_.join();
    take_audio();
    if (own_audio_) audio::set_device(audio::make_silent_device());
    painter_.reset();
    if (pads_) {
      pads_.reset();
      SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    SDL_StopTextInput();
    for (SDL_Cursor* c : {hand_cursor_, arrow_cursor_})
      if (c) SDL_FreeCursor(c);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  void poll_events() override {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (!pads_ || !pads_->handle(e)) handle(e);
    const auto now = Clock::now();
    if (pads_) {
      pads_->update(std::chrono::duration<double>(now - last_poll_).count(), World::get().screen_size());
      if (pads_->take_changed()) must_redraw_ = true;
    }
    last_poll_ = now;
    sync_activity();
    if (cursor_stale_ || World::get().tree_version() != cursor_tree_) sync_cursor();
    sync_text_input();
    if (audio_ready_ && audio_opener_.joinable()) {
      audio_opener_.join();
      take_audio();
    }
  }

  bool quit_requested() const override { return quit_ || ui::quit_requested(); }

  // A frame that would look like the one on screen is not drawn again (a still title or
  // room), unless the window system has lost what was shown.
  void present() override {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    painter_->set_pad_pointer(pads_ ? pads_->pointer() : std::nullopt);
    std::uint64_t sig = painter_->signature(World::get(), w, h);
    // The first frame has nothing on the screen to keep while its pictures decode: it waits
    // for the workers here (they decode side by side), so that a replay's first frame shows.
    while (frames_presented_ == 0 && !hidden_ && !painter_->ready()) {
      painter_->wait_for_workers();
      sig = painter_->signature(World::get(), w, h);
    }
    // What lies under a still mouse changes only with what is shown or with the tree.
    if (sig != cursor_sig_) {
      cursor_sig_ = sig;
      sync_cursor();
    }
    drew_ = !hidden_ && (redraw_always_ || must_redraw_ || sig != shown_);
    // Pictures still decoding: the frame on screen stays until they are there.
    if (drew_ && !painter_->ready()) drew_ = false;
    if (!drew_) return;
    painter_->draw(World::get(), w, h);
    SDL_RenderPresent(renderer_);
    ++frames_presented_;
    shown_ = sig;
    must_redraw_ = false;
  }

  // The frame is drawn again into the back buffer and read from there: the shot is what this
  // window's renderer makes of the world, not a second rendering elsewhere.
  bool save_shot(const std::string& path, std::string* error) override {
    ui::fit_canvases();
    auto [w, h] = draw_frame();
    return draw::save_png(renderer_, w, h, path, error);
  }

  void pace_frame() override {
    frame_trace::frame_ends(drew_, World::get().scene_name());
    pace();
    frame_trace::frame_begins();
  }

  void pace() {
    auto now = Clock::now();
    if (vsync_ && drew_) {
      // Some drivers report vsync and still return at once (a virtual display, no compositor,
      // a hidden window). Measured over each second's worth of frames, a real vsync cannot beat
      // the display's rate; once it has, frames are paced by sleeping for good.
      if (measured_frames_++ == 0) {
        measure_start_ = now;
      } else if (measured_frames_ > 60) {
        double interval = std::chrono::duration<double>(now - measure_start_).count() / 60.0;
        measured_frames_ = 0;
        if (interval < 0.75 / refresh_rate_) {
          vsync_ = false;
          next_frame_ = now;
          log::write("window: vsync has no effect here; pacing frames by sleeping");
        }
      }
      if (vsync_) return;
    }
    next_frame_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFramePeriod));
    if (now < next_frame_)
      wait_until(next_frame_);
    else if (now - next_frame_ > std::chrono::duration<double>(kFramePeriod))
      next_frame_ = now;  // far behind (a stall): start again rather than rush to catch up
  }

  void resize(int width, int height) override {
    SDL_SetWindowSize(window_, width, height);
    // The window system answers later with a size event; until then the world takes the asked
    // size (times the pixel density), so a replay's next frame already sees it.
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &pw, &ph);
    float density = ww > 0 ? float(pw) / float(ww) : 1.0f;
    World::get().set_screen_size({std::round(width * density), std::round(height * density)});
    ui::fit_canvases();
  }

  bool windowed() const override { return true; }

  bool active() const override { return !hidden_ && !unfocused_; }
  long frames_presented() const override { return frames_presented_; }
  std::optional<Vec2> pad_pointer() const override { return pads_ ? pads_->pointer() : std::nullopt; }

  bool wait_until_active(std::chrono::milliseconds limit) override {
    const auto until = Clock::now() + limit;
    while (!active() && !quit_requested()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return false;
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, static_cast<int>(left))) handle(e);
      sync_activity();
    }
    next_frame_ = Clock::now();  // paced from now, not from before the wait
    return active();
  }

  bool press_key(const std::string& name) override {
    auto k = parse_key(name);
    if (!k) return false;
    SDL_Event e{};
    e.key.keysym.sym = k->key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(k->key);
    e.key.keysym.mod = k->mod;
    e.key.windowID = SDL_GetWindowID(window_);
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      e.type = type;
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      SDL_PushEvent(&e);
    }
    return true;
  }

  std::optional<Options> placement() const override { return Options{windowed_w_, windowed_h_, fullscreen()}; }

 private:
  using Clock = std::chrono::steady_clock;

  // Sleeps until the time, or less when input arrives first (it is handled next frame).
  void wait_until(Clock::time_point t) {
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
      if (left <= 0) break;
      if (SDL_WaitEventTimeout(nullptr, static_cast<int>(left)) == 1) break;
    }
    // What remains of a millisecond.
    std::this_thread::sleep_until(t);
  }

  void take_audio() {
    if (!audio_failure_.empty()) log::write(audio_failure_);
    audio_failure_.clear();
    if (!opened_audio_) return;
    audio::set_device(std::move(opened_audio_));
    own_audio_ = true;
  }

  std::pair<int, int> draw_frame() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    painter_->set_pad_pointer(pads_ ? pads_->pointer() : std::nullopt);
    painter_->draw(World::get(), w, h);
    return {w, h};
  }

  // A hand over what answers a tap, the arrow elsewhere; looked at again when the mouse moves
  // and when the frame or the tree changes, since a panel can open or close under a mouse that
  // does not move.
  void sync_cursor() {
    cursor_stale_ = false;
    cursor_tree_ = World::get().tree_version();
    const bool hand = mouse_in_ && ui::answers_tap(mouse_);
    if (hand == hand_) return;
    hand_ = hand;
    SDL_Cursor*& c = hand ? hand_cursor_ : arrow_cursor_;
    if (!c) c = SDL_CreateSystemCursor(hand ? SDL_SYSTEM_CURSOR_HAND : SDL_SYSTEM_CURSOR_ARROW);
    if (c) SDL_SetCursor(c);
  }

  // Sound follows the window: paused while nobody sees or hears the game on purpose.
  void sync_activity() {
    if (active() == was_active_) return;
    was_active_ = active();
    audio::set_paused(!was_active_);
    log::write(was_active_ ? "window: back; sound and frames go on"
                           : std::string("window: ") + (hidden_ ? "hidden" : "in the background") +
                                 "; sound paused, no frames until it is back");
  }

  bool fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

  void toggle_fullscreen() {
    const bool to_full = !fullscreen();
    if (SDL_SetWindowFullscreen(window_, to_full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      log::write(std::string("window: cannot switch the full screen: ") + SDL_GetError());
      return;
    }
    // Back in a window, it takes the size it had before; the window system answers with a size
    // event, and until then the world keeps the full screen's size.
    if (!to_full) SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
  }

  void sync_screen_size() {
    // The size to remember is the window's own, not the full screen's.
    if (!fullscreen()) SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w <= 0 || h <= 0) return;
    World::get().set_screen_size({float(w), float(h)});
    ui::fit_canvases();
  }

  // Window points to world pixels: y up from the bottom, at the pixel's centre.
  Vec2 from_window(int x, int y) const {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &pw, &ph);
    float sx = ww > 0 ? float(pw) / float(ww) : 1.0f, sy = wh > 0 ? float(ph) / float(wh) : 1.0f;
    return {(float(x) + 0.5f) * sx, float(ph) - (float(y) + 0.5f) * sy};
  }
  Vec2 from_touch(float x, float y) const {
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(renderer_, &pw, &ph);
    return {x * float(pw), (1.0f - y) * float(ph)};
  }

  // Fingers get pointer ids from 1 up (the mouse is 0), the lowest free one first.
  int finger_id(SDL_FingerID f, bool release) {
    auto it = fingers_.find(f);
    int id = 1;
    if (it != fingers_.end()) {
      id = it->second;
    } else {
      while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& kv) { return kv.second == id; })) ++id;
      fingers_[f] = id;
    }
    if (release) fingers_.erase(f);
    return id;
  }

  void handle(const SDL_Event& e) {
    World& world = World::get();
    using Kind = PointerEvent::Kind;
    switch (e.type) {
      case SDL_QUIT:  // the system asks (a signal, logging out); closing the window comes below
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
          sync_screen_size();
          must_redraw_ = true;
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                   e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
          must_redraw_ = true;
          hidden_ = false;
        } else if (e.window.event == SDL_WINDOWEVENT_HIDDEN || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
          hidden_ = true;
        } else if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
          mouse_in_ = false;
          cursor_stale_ = true;
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          unfocused_ = true;
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          unfocused_ = false;
        } else if (e.window.event == SDL_WINDOWEVENT_CLOSE && ui::close_requested())
          quit_ = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Touch arrives as finger events; SDL's mouse copies of them would tap twice.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        world.queue_pointer(
            {e.type == SDL_MOUSEBUTTONDOWN ? Kind::kDown : Kind::kUp, from_window(e.button.x, e.button.y), 0});
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        mouse_ = from_window(e.motion.x, e.motion.y);
        mouse_in_ = true;
        cursor_stale_ = true;
        if (pads_ && pads_->pointer()) {
          pads_->hide();  // the mouse took over
          must_redraw_ = true;
        }
        if (!(e.motion.state & SDL_BUTTON_LMASK)) break;
        world.queue_pointer({Kind::kMove, from_window(e.motion.x, e.motion.y), 0});
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // SDL's touch copies of the mouse
        Kind k = e.type == SDL_FINGERDOWN ? Kind::kDown : e.type == SDL_FINGERUP ? Kind::kUp : Kind::kMove;
        int id = finger_id(e.tfinger.fingerId, e.type == SDL_FINGERUP);
        world.queue_pointer({k, from_touch(e.tfinger.x, e.tfinger.y), id});
        break;
      }
      case SDL_TEXTINPUT: ui::text_input(e.text.text); break;
      case SDL_KEYDOWN: {
        const KeyPress k{e.key.keysym.sym, e.key.keysym.mod};
        if (is_fullscreen_toggle(k)) {
          if (!e.key.repeat) toggle_fullscreen();
        } else {
          deliver_key(k, e.key.repeat);
        }
        break;
      }
      default: break;
    }
  }

  // The system keyboard (and an IME) is on only while a field has the focus.
  void sync_text_input() {
    InputField* f = focused_input_field();
    bool want = f != nullptr;
    if (want == text_input_) return;
    text_input_ = want;
    if (want) {
      WorldRect r = f->object().world_rect();
      int pw = 0, ph = 0, ww = 0, wh = 0;
      SDL_GetRendererOutputSize(renderer_, &pw, &ph);
      SDL_GetWindowSize(window_, &ww, &wh);
      float s = pw > 0 ? float(ww) / float(pw) : 1.0f;
      SDL_Rect at{int(r.min_x * s), int((float(ph) - r.max_y) * s), int((r.max_x - r.min_x) * s),
                  int((r.max_y - r.min_y) * s)};
      SDL_SetTextInputRect(&at);
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
#ifdef __EMSCRIPTEN__
    web::show_keyboard(want);
#endif
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  bool vsync_;
  std::unique_ptr<draw::Painter> painter_;
  bool quit_ = false;
  bool text_input_ = false;
  bool own_audio_ = false;
  bool drew_ = false;        // the last frame was drawn and presented
  bool must_redraw_ = true;  // what the window shows may be lost (first frame, exposed, resized)
  std::uint64_t shown_ = 0;  // the signature of what the window shows
  // The cursor's shape was chosen for this frame signature and tree, unless the mouse moved.
  bool cursor_stale_ = true;
  std::uint64_t cursor_sig_ = 0, cursor_tree_ = 0;
  // Measurements of drawing cost want every frame drawn.
  const bool redraw_always_ = [] {
    const char* e = std::getenv("ESCAPE_REDRAW_EVERY_FRAME");
    return e && *e && std::strcmp(e, "0") != 0;
  }();
  std::thread audio_opener_;
  std::atomic<bool> audio_ready_{false};
  // Set by the opener before audio_ready_.
  std::unique_ptr<audio::Device> opened_audio_;
  std::string audio_failure_;
  int measured_frames_ = 0;
  double refresh_rate_ = 60;
  Clock::time_point measure_start_{};
  Clock::time_point next_frame_{};
  std::map<SDL_FingerID, int> fingers_;
  int windowed_w_, windowed_h_;  // the size out of full screen, kept for the next start
  bool hidden_ = false, unfocused_ = false, was_active_ = true;
  Vec2 mouse_{};
  bool mouse_in_ = false, hand_ = false;
  SDL_Cursor* hand_cursor_ = nullptr;
  SDL_Cursor* arrow_cursor_ = nullptr;
  long frames_presented_ = 0;
  std::unique_ptr<GamePads> pads_;
  Clock::time_point last_poll_{};
};

// The icon the content builder draws; a content folder without one leaves SDL's own.
void set_icon(SDL_Window* w) {
  auto file = res::resolve("Icons/escape-rooms-64", {".png"});
  if (!file) return;
  std::string error;
  SDL_RWops* rw = open_asset_rw(*file, res::kMaxPictureBytes, &error);
  SDL_Surface* icon = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!icon) {
    log::write("window: cannot read the icon " + platform::current().describe_asset(*file) + ": " +
               (rw ? IMG_GetError() : error));
    return;
  }
  SDL_SetWindowIcon(w, icon);
  SDL_FreeSurface(icon);
}

// An OpenGL renderer whose driver rasterises on the CPU (Mesa's llvmpipe on a virtual display)
// costs several times what SDL's own software renderer does for the same frame.
bool gl_in_software(SDL_Renderer* r) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(r, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get_string ? get_string(0x1F01 /* GL_RENDERER */) : nullptr;
  if (!name) return false;
  const char* n = reinterpret_cast<const char*>(name);
  return std::strstr(n, "llvmpipe") || std::strstr(n, "softpipe") || std::strstr(n, "Software Rasterizer") ||
         std::strstr(n, "swrast");
}

// Without a graphics device GL can only rasterise on the CPU. Deciding that before any GL
// context exists saves making one just to find out (about 90 ms and 70 MB of driver here).
bool no_graphics_device() {
#ifdef __linux__
  const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  if (forced && *forced && std::strcmp(forced, "0") != 0) return true;
  std::error_code ec;
  for (const char* dev : {"/dev/dri", "/dev/nvidia0", "/dev/nvidiactl"})
    if (std::filesystem::exists(dev, ec)) return false;
  return true;
#else
  return false;
#endif
}

int software_driver_index() {
  for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "software") == 0) return i;
  }
  return -1;
}

SDL_Renderer* create_renderer(SDL_Window* w) {
  // Accelerated with vsync, then accelerated, then software. A driver that names one renderer
  // (SDL_RENDER_DRIVER) is obeyed as it is.
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool chosen = asked && *asked;
  SDL_Renderer* r = nullptr;
  if (chosen || !no_graphics_device()) {
    r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED);
    // A device can be there and still go unused (a virtual display): only then is GL tried and
    // given up.
    if (r && !chosen && gl_in_software(r)) {
      SDL_DestroyRenderer(r);
      r = nullptr;
    }
  }
  const int software = software_driver_index();
  if (!r) r = SDL_CreateRenderer(w, software, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
  if (!r) r = SDL_CreateRenderer(w, software, SDL_RENDERER_SOFTWARE);
  return r;
}

}  // namespace

std::unique_ptr<Backend> make_window(const Options& o, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<Backend> {
    if (error) *error = why;
    return nullptr;
  };
  const char* no_display = "no display: run with --headless (or set DISPLAY)";
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
#ifdef __linux__
  // Probing for a display that is not there makes the system libraries print their own
  // complaints; with neither X11 nor Wayland named (nor a driver chosen) there is none.
  auto set = [](const char* v) {
    const char* e = std::getenv(v);
    return e && *e;
  };
  if (!(asked && *asked) && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) return fail(no_display);
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail(no_display);
  const char* driver = SDL_GetCurrentVideoDriver();
  // SDL falls back to drivers that draw nowhere; only take those when asked for by name.
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(asked && std::strstr(asked, driver))) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return fail(no_display);
  }
  // On X11 the software renderer would otherwise back its window with the GL driver: about
  // 100 ms more start-up, 76 MiB and 3 ms a frame for nothing. Default priority, so the
  // environment can still choose.
  if (driver && std::strcmp(driver, "x11") == 0)
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);

  // Closing the window is a request the game may answer with a question (a stage in play), not a
  // quit that SDL sends on its own.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* w = SDL_CreateWindow(sys::product_name().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                   o.height, flags);
  if (!w) {
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return fail("cannot open a window: " + why);
  }
  // A smaller window asked for on the command line stays allowed.
  SDL_SetWindowMinimumSize(w, std::min(kMinWidth, o.width), std::min(kMinHeight, o.height));
  set_icon(w);
  SDL_Renderer* r = create_renderer(w);
  if (!r) {
    std::string why = SDL_GetError();
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return fail("cannot draw in the window: " + why);
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(r, &info);
  bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  log::write(std::string("window: ") + (driver ? driver : "?") + ", renderer " + info.name +
             (vsync ? ", vsync" : ", no vsync") + ", max texture " + std::to_string(info.max_texture_width) + " x " +
             std::to_string(info.max_texture_height));
  return std::make_unique<Window>(w, r, vsync, o);
}

}  // namespace engine::backend
