/*
 * Turns controller input into an on-screen pointer and a few interface keys. Buttons arrive as
 * events through handle, while sticks and the D-pad are polled by update, which needs calling each
 * frame for the pointer to move. Both share one position and one pressed state across all
 * connected pads, so a press in handle makes later moves in update into drags. The window reads
 * the result through pointer and take_changed.
 */
#include "engine/backend/sdl/game_pad.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "engine/core/world.hpp"
#include "engine/sys/log.hpp"
#include "engine/ui/keys.hpp"

namespace engine::backend {
namespace {

constexpr int kDeadZone = 8000;            // of 32767: a stick at rest never drifts the pointer
constexpr double kScreensPerSecond = 0.9;  // at full tilt, in screen heights
constexpr int kPadPointerId = 100;         // apart from the mouse (0) and fingers (1 up)

float axis(SDL_GameController* c, SDL_GameControllerAxis a) {
  const int v = SDL_GameControllerGetAxis(c, a);
  if (std::abs(v) < kDeadZone) return 0;
  const float sign = v < 0 ? -1.0f : 1.0f;
  // Measures from the edge of the dead zone, so speed grows from 0 instead of jumping: 20000 gives
  // 12000 / 24767, about 0.48.
  return sign * static_cast<float>(std::abs(v) - kDeadZone) / static_cast<float>(32767 - kDeadZone);
}

}  // namespace

GamePads::GamePads() {
  for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i)
    if (SDL_IsGameController(i)) open(i);
}

GamePads::~GamePads() {
  for (auto& [id, c] : pads_) SDL_GameControllerClose(c);
}

void GamePads::open(int device_index) {
  SDL_GameController* c = SDL_GameControllerOpen(device_index);
  if (!c) {
    log::write(std::string("game pad: cannot open one: ") + SDL_GetError());
    return;
  }
  // Pads are keyed by instance id, which stays fixed while a pad is connected; the added event
  // carries a device index, the removed event an instance id.
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  if (pads_.count(id)) {
    SDL_GameControllerClose(c);  // the added event of one already opened at start
    return;
  }
  pads_[id] = c;
  const char* name = SDL_GameControllerName(c);
  log::write(std::string("game pad connected: ") + (name ? name : "unnamed"));
}

bool GamePads::handle(const SDL_Event& e) {
  using ui::Key;
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: open(e.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
        log::write("game pad disconnected");
        // The pointer stays while another pad remains.
        if (pads_.empty()) shown_ = false, changed_ = true;
      }
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      if (!shown_) changed_ = true;
      shown_ = true;
      World& w = World::get();
      // A negative x means the pointer has not been placed yet, so it starts mid-screen.
      if (at_.x < 0) at_ = {w.screen_size().x / 2, w.screen_size().y / 2};
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A:
          // Drops repeats, such as A pressed on a second pad while the first holds it, so downs
          // and ups strictly alternate.
          if (down == pressing_) break;
          pressing_ = down;
          w.queue_pointer({down ? PointerEvent::Kind::kDown : PointerEvent::Kind::kUp, at_, kPadPointerId});
          break;
        case SDL_CONTROLLER_BUTTON_B:
          if (down) ui::key_down({Key::kBack});
          break;
        case SDL_CONTROLLER_BUTTON_START:
          if (down) ui::key_down({Key::kEscape});
          break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
          if (down) ui::key_down({Key::kLeft});
          break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
          if (down) ui::key_down({Key::kRight});
          break;
        default: break;  // the D-pad moves the pointer in update()
      }
      return true;
    }
    // Taken without action, because update reads the axes itself.
    case SDL_CONTROLLERAXISMOTION: return true;
    default: return false;
  }
}

Vec2 GamePads::held_direction() const {
  Vec2 d{0, 0};
  for (auto& [id, c] : pads_) {
    d.x += axis(c, SDL_CONTROLLER_AXIS_LEFTX);
    d.y -= axis(c, SDL_CONTROLLER_AXIS_LEFTY);  // the stick's y grows downward, the world's up
    d.x += SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) -
           SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    d.y += SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP) -
           SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  }
  // Stick, D-pad and several pads add up, so the sum is limited to full tilt on each axis.
  return {std::clamp(d.x, -1.0f, 1.0f), std::clamp(d.y, -1.0f, 1.0f)};
}

void GamePads::update(double seconds, Vec2 screen) {
  if (pads_.empty()) return;
  const Vec2 d = held_direction();
  if (d.x == 0 && d.y == 0) return;
  if (at_.x < 0) at_ = {screen.x / 2, screen.y / 2};
  // Time is capped at 0.1 s, so a long stall cannot fling the pointer across the screen. At 1080
  // pixels high, a 1/60 s frame at full tilt moves it 16.2 pixels, and no frame moves it more than
  // 97.2 on an axis.
  const float step = static_cast<float>(kScreensPerSecond * std::min(seconds, 0.1)) * screen.y;
  at_ = {std::clamp(at_.x + d.x * step, 0.0f, screen.x - 1), std::clamp(at_.y + d.y * step, 0.0f, screen.y - 1)};
  shown_ = changed_ = true;
  // Moves are queued only while A is held, which makes them a drag; otherwise just the drawn
  // pointer changes.
  if (pressing_) World::get().queue_pointer({PointerEvent::Kind::kMove, at_, kPadPointerId});
}

std::optional<Vec2> GamePads::pointer() const {
  if (!shown_) return std::nullopt;
  return at_;
}

bool GamePads::take_changed() {
  // Reading clears the flag, so one caller per frame should consume it.
  const bool c = changed_;
  changed_ = false;
  return c;
}

}  // namespace engine::backend
