/*
 * Finds what lies under a screen point and routes pointer and keyboard input to it. Hit testing
 * walks the object tree from the roots, and pointer_handler climbs from the graphic hit to the
 * object that handles it. deliver() remembers the object pressed on a down event, so that later
 * moves and the release go to that object wherever the pointer is by then. Text keys bypass all
 * this and go to the focused input field.
 */
#include "engine/ui/input.hpp"

#include <cstdint>

#include "engine/ui/focus_ring.hpp"

#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"

namespace engine::ui {
namespace {

// The pressed control is held by id: a handler may free it (a scene load) before the release.
struct Press {
  ObjectRef object;
  // Id of the pointer that made the press; moves and releases of another pointer are ignored.
  int pointer = 0;
};
Press g_press;

// A subtree under a mask that the point lies outside of is skipped whole: nothing in it can
// take the point. An object's rect is worked out only when it has a mask or a target graphic.
void hit_walk(Object& o, Vec2 p, Graphic*& best) {
  // Returning here drops the children too, so an inactive or faded parent hides its whole subtree.
  // Each object's own group_alpha is tested, not the product along the chain.
  if (!o.active_self() || o.destroy_pending() || o.group_alpha <= 0.001f) return;
  Graphic* top = nullptr;
  // The last enabled target on the object wins, as the later one counts as being on top.
  for (auto* g : o.get_all<Graphic>())
    if (g->enabled && g->raycast_target) top = g;
  const bool mask = o.get<Mask>() != nullptr;
  if (mask || top) {
    const bool in = o.world_rect().contains(p);
    if (mask && !in) return;
    // Overwrites earlier finds: the walk goes parent first and then children in order, so the last
    // match is the topmost.
    if (in && top) best = top;
  }
  for (auto& c : o.children()) hit_walk(*c, p, best);
}

// hit_walk for a set of points; live holds the indices of the points no mask above has cut away.
void hit_walk_all(Object& o, const std::vector<Vec2>& points, const std::vector<std::uint32_t>& live,
                  std::vector<Graphic*>& best) {
  if (!o.active_self() || o.destroy_pending() || o.group_alpha <= 0.001f) return;
  Graphic* top = nullptr;
  for (auto* g : o.get_all<Graphic>())
    if (g->enabled && g->raycast_target) top = g;
  const bool mask = o.get<Mask>() != nullptr;
  // Without a mask the children get the parent's list unchanged, which saves a copy. With one they
  // get `inside`, which lives in this frame and so outlasts the recursion below.
  const std::vector<std::uint32_t>* below = &live;
  std::vector<std::uint32_t> inside;
  if (mask || top) {
    const WorldRect r = o.world_rect();
    for (std::uint32_t i : live) {
      if (!r.contains(points[i])) continue;
      if (top) best[i] = top;
      if (mask) inside.push_back(i);
    }
    if (mask) {
      // No point is left for the subtree. With points 0, 1 and 2 live and only 1 within the mask,
      // the children are tested for point 1 alone.
      if (inside.empty()) return;
      below = &inside;
    }
  }
  for (auto& c : o.children()) hit_walk_all(*c, points, *below, best);
}

bool has_handler(const Object& o) { return o.get<EventTrigger>() != nullptr || o.get<Selectable>() != nullptr; }

}  // namespace

Graphic* hit_test(Vec2 screen) {
  Graphic* best = nullptr;
  for (auto& r : World::get().roots()) hit_walk(*r, screen, best);
  return best;
}

std::vector<Graphic*> hit_test_all(const std::vector<Vec2>& points) {
  std::vector<Graphic*> best(points.size(), nullptr);
  std::vector<std::uint32_t> all(points.size());
  for (std::uint32_t i = 0; i < all.size(); ++i) all[i] = i;
  for (auto& r : World::get().roots()) hit_walk_all(*r, points, all, best);
  return best;
}

Object* pointer_handler(Object* hit) {
  for (Object* o = hit; o; o = o->parent())
    if (has_handler(*o)) return o;
  return nullptr;
}

bool answers_tap(Vec2 screen) {
  Graphic* hit = hit_test(screen);
  Object* h = hit ? pointer_handler(&hit->object()) : nullptr;
  if (!h || !hittable(*h)) return false;
  // A control decides alone: when it is not interactable, an event trigger on the same object is
  // not asked.
  if (auto* s = h->get<Selectable>()) return s->interactable();
  const auto* t = h->get<EventTrigger>();
  return t && t->has_entries();
}

WorldRect visible_rect(const Object& o) {
  WorldRect r = o.world_rect();
  for (const Object* p = o.parent(); p; p = p->parent())
    if (p->get<Mask>()) r = r.intersect(p->world_rect());
  return r;
}

// Tests the same three conditions as hit_walk, but upwards from the object, so the two must change
// together.
bool hittable(const Object& o) {
  for (const Object* p = &o; p; p = p->parent())
    if (!p->active_self() || p->destroy_pending() || p->group_alpha <= 0.001f) return false;
  return true;
}

// For a rect from (0, 0) to (200, 100) on a screen 100 wide and 100 high, the visible part ends at
// x = 100 and the tap point is (50, 50).
PlayerTap player_tap(const Object& o) {
  PlayerTap tap;
  const Vec2 screen = World::get().screen_size();
  const WorldRect r = visible_rect(o).intersect({0, 0, screen.x, screen.y});
  if (r.empty() || !hittable(o)) return tap;
  tap.visible = true;
  tap.point = r.center();
  tap.hit = hit_test(tap.point);
  // Climbs from the graphic hit until it meets the object, so a hit on a descendant counts as
  // reaching it.
  for (const Object* q = tap.hit ? &tap.hit->object() : nullptr; q && !tap.reaches; q = q->parent())
    tap.reaches = q == &o;
  return tap;
}

void deliver(const PointerEvent& e) {
  if (e.kind == PointerEvent::Kind::kDown) clear_focus();  // the pointer is in use again
  switch (e.kind) {
    case PointerEvent::Kind::kDown: {
      Graphic* g = hit_test(e.position);
      Object* target = g ? pointer_handler(&g->object()) : nullptr;
      InputField* focused = focused_input_field();
      // A press on the focused field itself keeps the focus; a press elsewhere, or on nothing,
      // ends the editing before the new target sees the event.
      if (focused && (!target || target != &focused->object())) focused->blur();
      if (!target) return;
      // Set before the handlers run, as they may free the target.
      g_press = {target, e.pointer_id};
      const ObjectRef pressed = target;
      for (auto* s : target->get_all<Selectable>()) s->pointer_down(e);
      // The reference goes null if a control's handler freed the object; the raw target pointer
      // must not be used after that.
      if (!pressed) {
        g_press = {};
        return;
      }
      for (auto* t : target->get_all<EventTrigger>()) t->pointer_down(e);
      break;
    }
    case PointerEvent::Kind::kMove:
      if (Object* pressed = g_press.object.get(); pressed && g_press.pointer == e.pointer_id)
        for (auto* s : pressed->get_all<Selectable>()) s->pointer_move(e);
      break;
    case PointerEvent::Kind::kUp: {
      if (g_press.pointer != e.pointer_id) return;
      Object* pressed = g_press.object.get();
      // Cleared before the handlers run, so the press is already over for any code they call.
      g_press = {};
      if (!pressed) return;
      Graphic* g = hit_test(e.position);
      // Compares handlers, not graphics: pressing a button's background and releasing on its label
      // still counts as inside.
      bool inside = g && pointer_handler(&g->object()) == pressed;
      for (auto* s : pressed->get_all<Selectable>()) s->pointer_up(e, inside);
      break;
    }
  }
}

void text_input(const std::string& utf8) {
  if (auto* f = focused_input_field()) f->type_text(utf8);
}
void key_backspace() {
  if (auto* f = focused_input_field()) f->backspace();
}
void key_return() {
  if (auto* f = focused_input_field()) f->line_break();
}

// Also installs fit_canvases as the world's layout step.
void install() {
  World::get().set_input_handler(deliver);
  World::get().set_layout(fit_canvases);
}

}  // namespace engine::ui
