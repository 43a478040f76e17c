// The guarded pointer-down entry and the throwing look-ups shared by the items listeners.
#include "game/items/tap_guard.hpp"

#include <stdexcept>

#include "engine/ui/canvas.hpp"
#include "game/core/com_obj.hpp"
#include "game/stage/game_mgr.hpp"

namespace game {

void add_guarded_tap(engine::Behaviour& listener, std::function<void()> tap) {
  listener.object().get_or_add<engine::EventTrigger>().add_pointer_down(
      [tap = std::move(tap)](const engine::PointerEvent&) {
        try {
          tap();
        } catch (...) {
          // A malformed name, an index out of range or a missing object: the tap just ends.
        }
      });
}

ComObj& com_obj() {
  if (!ComObj::singleton) throw std::runtime_error("no common object");
  return *ComObj::singleton;
}

GameMgr& game_mgr() {
  if (!GameMgr::singleton) throw std::runtime_error("no stage manager");
  return *GameMgr::singleton;
}

engine::Object& ancestor(engine::Object& o, int levels) {
  engine::Object* p = &o;
  for (int i = 0; i < levels; ++i) {
    p = p->parent();
    if (!p) throw std::runtime_error("object \"" + o.name() + "\" lies too high in the tree");
  }
  return *p;
}

}  // namespace game
