// The guarded pointer-down entry and the throwing look-ups shared by the items listeners.
#include "game/items/tap_guard.hpp"

#include <stdexcept>

#include "engine/sys/log.hpp"
#include "engine/ui/canvas.hpp"
#include "game/core/com_obj.hpp"
#include "game/stage/game_mgr.hpp"

namespace game {

namespace {

std::string path_of(const engine::Object& o) {
  std::string p = o.name();
  for (const engine::Object* q = o.parent(); q; q = q->parent()) p = q->name() + "/" + p;
  return p;
}

}  // namespace

void add_guarded_tap(engine::Behaviour& listener, std::function<void()> tap) {
  engine::Behaviour* who = &listener;
  listener.object().get_or_add<engine::EventTrigger>().add_pointer_down(
      [tap = std::move(tap), who](const engine::PointerEvent&) {
        // A malformed name, an index out of range or a missing object ends the tap; one line says
        // which listener on which object gave up and why, so a broken scene or template shows.
        std::string reason;
        try {
          tap();
          return;
        } catch (const std::exception& e) {
          reason = e.what();
        } catch (...) {
          reason = "an unknown failure";
        }
        engine::log::write("tap ended: " + who->type_name() + " on \"" + path_of(who->object()) + "\": " + reason);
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
