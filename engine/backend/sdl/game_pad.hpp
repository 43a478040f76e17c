// Game controllers for the window: the left stick and the D-pad move a pointer drawn over the
// screen, A taps where it is (held, it drags), B is Back, Start is Esc, the shoulder buttons turn
// the walls (Left and Right). Controllers may come and go while the game runs.
#pragma once
#include <SDL.h>

#include <map>
#include <optional>

#include "engine/core/math.hpp"

namespace engine::backend {

class GamePads {
 public:
  // Opens the controllers already connected; SDL's game-controller subsystem must be on.
  GamePads();
  ~GamePads();
  GamePads(const GamePads&) = delete;
  GamePads& operator=(const GamePads&) = delete;

  // Takes the controller events (true when it took `e`).
  bool handle(const SDL_Event& e);
  // Moves the pointer by the sticks held over `seconds`; the screen is in world pixels.
  void update(double seconds, Vec2 screen);
  // Where the pointer is, while a controller was the last thing used.
  std::optional<Vec2> pointer() const;
  // Hides the pointer (the mouse or a finger took over).
  void hide() { shown_ = false; }
  // Whether the pointer moved or appeared since the last call (the frame must be drawn).
  bool take_changed();
  int connected() const { return static_cast<int>(pads_.size()); }

 private:
  void open(int device_index);
  Vec2 held_direction() const;

  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  Vec2 at_{-1, -1};
  bool shown_ = false, changed_ = false, pressing_ = false;
};

}  // namespace engine::backend
