// What the frame loop needs of a platform: input events, drawing, screenshots, pacing.
// Two kinds: a window through SDL (mouse and touch, sound) and headless (no window; the same
// drawing code renders offscreen for screenshots).
#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/math.hpp"

namespace engine::backend {

struct Options {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Moves pending platform events into the world (pointer events, text input, resizes).
  virtual void poll_events() = 0;
  virtual bool quit_requested() const = 0;
  // Draws the current frame (a window presents it; headless does nothing).
  virtual void present() = 0;
  // Writes a PNG of the current frame; false with a reason in *error when it cannot.
  virtual bool save_shot(const std::string& path, std::string* error) = 0;
  // Waits until the next frame is due (vsync or a sleep); headless returns at once.
  virtual void pace_frame() = 0;
  // Changes the screen size (a window is resized).
  virtual void resize(int width, int height) = 0;
  virtual bool windowed() const = 0;
  // Presses and releases a key named as parse_key() reads it; false for an unknown name. A
  // window sends it through its event queue, the way a pressed key arrives.
  virtual bool press_key(const std::string& name) = 0;
  // A window hidden, minimised or in the background is inactive: its sound is paused, it draws
  // nothing, and the frame loop waits here (handling the window's events) until it is active
  // again or `limit` has passed. Returns whether it is active. Headless is always active.
  virtual bool wait_until_active(std::chrono::milliseconds /*limit*/) { return true; }
  virtual bool active() const { return true; }
  // How many frames present() has drawn (a frame that changed nothing is not drawn again).
  virtual long frames_presented() const { return 0; }
  // Where a game controller's pointer is, while one was the last thing used (world pixels).
  virtual std::optional<Vec2> pad_pointer() const { return std::nullopt; }
  // For a window: its size when not on the full screen, and whether it is on the full screen.
  virtual std::optional<Options> placement() const { return std::nullopt; }
};

std::unique_ptr<Backend> make_headless(const Options& o);
// nullptr with a one-line reason when there is no display. The window shows the content's
// Icons/escape-rooms-64.png, when there is one, as its icon.
std::unique_ptr<Backend> make_window(const Options& o, std::string* error);

}  // namespace engine::backend
