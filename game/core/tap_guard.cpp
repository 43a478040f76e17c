// The guarded pointer-down entry and the throwing look-up shared by the tap listeners.
#include "game/core/tap_guard.hpp"

#include <stdexcept>

#include "engine/sys/log.hpp"
#include "engine/ui/canvas.hpp"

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

engine::Object& ancestor(engine::Object& o, int levels) {
  engine::Object* p = &o;
  for (int i = 0; i < levels; ++i) {
    p = p->parent();
    if (!p) throw std::runtime_error("object \"" + o.name() + "\" lies too high in the tree");
  }
  return *p;
}

}  // namespace game
