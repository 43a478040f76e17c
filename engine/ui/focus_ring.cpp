#include "engine/ui/focus_ring.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input.hpp"

namespace engine::ui {
namespace {

// Held by id: the control may be freed (a scene load) while the ring is on it.
ObjectRef g_ring;

// A control a tap at its centre would reach, as the player sees it.
bool reachable(Object& o) {
  auto* s = o.get<Selectable>();
  if (!s || !s->interactable() || !hittable(o) || !o.active_in_hierarchy()) return false;
  const Vec2 screen = World::get().screen_size();
  const WorldRect r = visible_rect(o).intersect({0, 0, screen.x, screen.y});
  if (r.empty()) return false;
  Graphic* hit = hit_test(r.center());
  return hit && pointer_handler(&hit->object()) == &o;
}

// Top to bottom, then left to right (world y grows upward); rows are a few pixels tall.
std::vector<Object*> candidates() {
  std::vector<Object*> out;
  World::get().visit([&](Object& o) {
    if (o.get<Selectable>() && reachable(o)) out.push_back(&o);
    return true;
  });
  std::stable_sort(out.begin(), out.end(), [](Object* a, Object* b) {
    const Vec2 ca = a->world_rect().center(), cb = b->world_rect().center();
    if (std::abs(ca.y - cb.y) > 4) return ca.y > cb.y;
    return ca.x < cb.x;
  });
  return out;
}

void set_ring(Object* o) { g_ring = o; }

}  // namespace

bool focus_next(bool backward) {
  const auto list = candidates();
  if (list.empty()) {
    set_ring(nullptr);
    return false;
  }
  auto it = std::find(list.begin(), list.end(), g_ring.get());
  const long n = static_cast<long>(list.size());
  long i;
  if (it == list.end())
    i = backward ? n - 1 : 0;
  else
    i = ((it - list.begin()) + (backward ? n - 1 : 1)) % n;
  if (InputField* f = focused_input_field()) f->blur();  // Tab leaves a text field for the next control
  set_ring(list[static_cast<std::size_t>(i)]);
  return true;
}

Object* focused_control() {
  Object* ring = g_ring.get();
  if (!ring) return nullptr;
  const auto list = candidates();
  if (std::find(list.begin(), list.end(), ring) == list.end()) set_ring(nullptr);
  return g_ring.get();
}

bool press_focused() {
  Object* o = focused_control();
  if (!o) return false;
  if (auto* b = o->get<Button>())
    b->click();
  else if (auto* t = o->get<Toggle>())
    t->set_is_on(!t->is_on() || (t->group && !t->group->allow_switch_off));
  else if (auto* f = o->get<InputField>())
    f->focus();
  else if (auto* d = o->get<Dropdown>())
    d->open();
  return true;
}

void clear_focus() { set_ring(nullptr); }

}  // namespace engine::ui
