// One pausing panel at a time. A panel slides in over some frames, and a second tap in that time
// could reach a button under it and open another; each close then set time running while a panel
// was still up. A scene's manager keeps one of these: a panel opens (and stops game time) only when
// no other pausing panel is open, and its close sets time running only if it was the open one.
// The message panel is not one of them: it opens over the others and puts back the scale it found.
#pragma once

namespace engine {
class Object;
}

namespace game {

class PausingPanel {
 public:
  // True when `panel` may open (it exists, and none is open or it is the open one again): time is
  // stopped then.
  bool open(const engine::Object* panel);
  // True when `panel` was the open one: it is closed and time runs again.
  bool close(const engine::Object* panel);
  const engine::Object* current() const { return open_; }

 private:
  const engine::Object* open_ = nullptr;
};

}  // namespace game
