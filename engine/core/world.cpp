#include "engine/core/world.hpp"

#include <algorithm>
#include <bit>

#include "engine/core/behaviour.hpp"
#include "engine/core/log_hook.hpp"

namespace engine {
namespace {

void visit_rec(Object& o, const std::function<bool(Object&)>& f, bool& go_on) {
  if (!go_on) return;
  if (!f(o)) {
    go_on = false;
    return;
  }
  for (std::size_t i = 0; i < o.children().size() && go_on; ++i) visit_rec(*o.children()[i], f, go_on);
}

void collect_behaviours(Object& o, std::vector<Behaviour*>& out, bool only_active) {
  if (only_active && !o.active_self()) return;
  for (auto* b : o.get_all<Behaviour>()) out.push_back(b);
  for (auto& c : o.children()) collect_behaviours(*c, out, only_active);
}

// Resolves links of every configurable in the tree: names are looked up in the tree first.
void resolve_tree(Object& tree, World& world) {
  auto lookup = [&](const std::string& name) -> Object* {
    if (name.empty()) return nullptr;
    Object* hit = nullptr;
    std::function<void(Object&)> walk = [&](Object& o) {
      if (hit) return;
      if (o.name() == name) {
        hit = &o;
        return;
      }
      for (auto& c : o.children()) walk(*c);
    };
    walk(tree);
    return hit ? hit : world.find_any(name);
  };
  std::function<void(Object&)> walk = [&](Object& o) {
    for (auto* c : o.get_all<Configurable>()) c->resolve(lookup);
    for (auto& ch : o.children()) walk(*ch);
  };
  walk(tree);
}

}  // namespace

World& World::get() {
  static World w;
  return w;
}

void World::visit(const std::function<bool(Object&)>& f) const {
  bool go_on = true;
  for (std::size_t i = 0; i < roots_.size() && go_on; ++i) visit_rec(*roots_[i], f, go_on);
}

Object* World::find(std::string_view name) const {
  Object* hit = nullptr;
  std::function<void(Object&)> walk = [&](Object& o) {
    if (hit || !o.active_self() || o.destroy_pending()) return;
    if (o.name() == name) {
      hit = &o;
      return;
    }
    for (auto& c : o.children()) walk(*c);
  };
  for (auto& r : roots_) walk(*r);
  return hit;
}

Object* World::find_path(std::string_view path) const {
  auto slash = path.find('/');
  Object* first = find(path.substr(0, slash));
  if (!first || slash == std::string_view::npos) return first;
  return first->find_child(path.substr(slash + 1));
}

Object* World::find_any(std::string_view name) const {
  Object* hit = nullptr;
  visit([&](Object& o) {
    if (o.name() == name && !o.destroy_pending()) hit = &o;
    return hit == nullptr;
  });
  return hit;
}

namespace {
// Every behaviour hook runs under the guard that routines and bound calls have: a hook that
// throws is named in the log and the frame goes on without it.
template <class F>
void guarded(Behaviour& b, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    core::log_line(b.type_name() + " on \"" + b.object().name() + "\": " + hook + " failed: " + e.what());
  } catch (...) {
    core::log_line(b.type_name() + " on \"" + b.object().name() + "\": " + hook + " failed");
  }
}
}  // namespace

void World::wake_subtree(Object& o) {
  std::vector<Behaviour*> list;
  collect_behaviours(o, list, true);
  for (Behaviour* b : list) {
    if (b->awoken_ || b->object().destroy_pending()) continue;
    b->awoken_ = true;
    if (!b->started_) ++unstarted_;
    guarded(*b, "awake", [b] { b->awake(); });
  }
}

const std::vector<Component*>& World::listed(const std::type_info& type, bool (*is)(const Component*)) {
  Listed& l = listed_[&type];
  if (l.version == tree_version_) return l.list;
  l.list.clear();
  // Each object answers from the kinds it keeps: a tree that only changed shape casts nothing.
  visit([&](Object& o) {
    const auto& cs = o.components();
    if (cs.size() > Object::kKindBits) {
      for (auto& c : cs)
        if (is(c.get())) l.list.push_back(c.get());
    } else {
      for (std::uint64_t m = o.kind_bits(type, is); m; m &= m - 1) l.list.push_back(cs[std::countr_zero(m)].get());
    }
    return true;
  });
  l.version = tree_version_;
  return l.list;
}

bool World::load_scene_now(std::string name) {
  pending_scene_.clear();
  if (!scene_source_) {
    core::log_line("scene \"" + name + "\" could not be loaded: the world has no scene source");
    return false;
  }
  // The whole scene is read before anything of the running scene goes: a refused file leaves it.
  std::vector<std::unique_ptr<Object>> read;
  if (!scene_source_->read_scene(name, read)) return false;
  // Everything that does not survive goes, with its destroy hooks.
  for (auto& r : roots_)
    if (!r->survive_loads) r->destroy_pending_ = true;
  flush_destroys();

  scene_name_ = name;
  std::size_t first_new = roots_.size();
  for (auto& r : read) {
    r->set_world(this);
    roots_.push_back(std::move(r));
  }
  tree_changed();
  std::vector<Object*> fresh;
  for (std::size_t i = first_new; i < roots_.size(); ++i) fresh.push_back(roots_[i].get());
  for (Object* r : fresh) resolve_tree(*r, *this);
  lay_out();
  for (Object* r : fresh)
    if (r->active_self()) wake_subtree(*r);
  return true;
}

Object* World::instantiate(const nlohmann::json& object_json, Vec3 world_position, const std::string& source) {
  std::string error = "/: the world has no scene source";
  auto copy = scene_source_ ? scene_source_->read_object(object_json, &error) : nullptr;
  if (!copy) {
    core::log_line("template refused: " + source + " " + error);
    return nullptr;
  }
  copy->set_world(this);
  roots_.push_back(std::move(copy));
  tree_changed();
  Object* o = roots_.back().get();
  o->local_position = world_position;
  resolve_tree(*o, *this);
  if (o->active_self()) wake_subtree(*o);
  return o;
}

void World::frame(float real_dt) {
  if (clock_) clock_(real_dt);
  lay_out();

  // Behaviours that may have gone (destroyed, deactivated) are skipped by checking the object
  // again just before each call; a destroyed object is only freed at the end of the frame.
  auto usable = [](Behaviour* b) { return !b->object().destroy_pending() && b->object().active_in_hierarchy(); };
  // Each pass takes the list as it is when the pass begins: a behaviour made during one pass
  // joins the next.
  // Whether the tree is as it was when the passes' lists were made (else they are made again).
  auto tree_kept = [this] { return behaviours_version_ == tree_version_; };
  auto start_new = [&] {
    if (unstarted_ <= 0) return;
    take_behaviours();
    PassList& p = pass_list(waiting_, [](Behaviour* b) { return !b->started_; });
    for (Behaviour* b : p.list)
      if (b->awoken_ && !b->started_ && usable(b)) {
        b->started_ = true;
        --unstarted_;
        guarded(*b, "start", [b] { b->start(); });
      }
    if (tree_kept()) std::erase_if(p.list, [](Behaviour* b) { return b->started_; });
  };
  // What exists before the taps of this frame has started before it gets one: a scene loaded at
  // the end of the last frame has bound its objects by the time a tap reaches them. What the taps
  // make starts in the pass after them, in this same frame.
  start_new();
  std::vector<PointerEvent> events;
  events.swap(input_);
  for (const PointerEvent& e : events)
    if (input_handler_) input_handler_(e);
  start_new();

  take_behaviours();
  PassList& updating = pass_list(updating_, [](Behaviour* b) { return b->updates_; });
  for (Behaviour* b : updating.list)
    if (b->started_ && b->updates_ && b->enabled && usable(b)) guarded(*b, "update", [b] { b->update(); });
  if (tree_kept()) std::erase_if(updating.list, [](Behaviour* b) { return !b->updates_; });

  take_behaviours();
  const std::uint64_t begun = routines_begun_;
  if (running_.routines_begun != begun) running_.made_from = 0;  // someone may have joined
  PassList& running = pass_list(running_, [](Behaviour* b) { return b->has_routines(); });
  running.routines_begun = begun;
  for (std::size_t i = 0; i < running.list.size(); ++i) {
    Behaviour* b = running.list[i];
    if (b->has_routines() && usable(b)) b->step_routines();
    if (routines_begun_ != begun) {
      // A routine has begun during the pass, maybe on a behaviour later in the tree: the rest of
      // the pass walks every behaviour after this one, as the list would have held it.
      auto at = std::find(behaviours_.begin(), behaviours_.end(), b);
      for (auto it = at == behaviours_.end() ? at : at + 1; it != behaviours_.end(); ++it)
        if ((*it)->has_routines() && usable(*it)) (*it)->step_routines();
      running.made_from = 0;
      break;
    }
  }
  if (tree_kept()) std::erase_if(running.list, [](Behaviour* b) { return !b->has_routines(); });
  for (auto& h : late_hooks_) h();

  if (!destroy_queue_.empty()) flush_destroys();
  if (!pending_scene_.empty()) load_scene_now(pending_scene_);
}

void World::take_behaviours() {
  if (behaviours_version_ == tree_version_) return;
  behaviours_.clear();
  for (Component* c : listed(typeid(Behaviour), &Object::is_a<Behaviour>))
    behaviours_.push_back(static_cast<Behaviour*>(c));
  behaviours_version_ = tree_version_;
  ++behaviours_take_;
}

template <class Keep>
World::PassList& World::pass_list(PassList& p, Keep keep) {
  if (p.made_from == behaviours_take_) return p;
  p.list.clear();
  for (Behaviour* b : behaviours_)
    if (keep(b)) p.list.push_back(b);
  p.made_from = behaviours_take_;
  return p;
}

void World::call_on_destroy(Object& o) {
  std::vector<Behaviour*> list;
  collect_behaviours(o, list, false);
  for (Behaviour* b : list)
    if (b->awoken_) {
      b->awoken_ = false;  // once only
      if (!b->started_) --unstarted_;
      b->stop_all_routines();
      guarded(*b, "on_destroy", [b] { b->on_destroy(); });
    }
}

void World::flush_destroys() {
  destroy_queue_.clear();
  for (int round = 0; round < 16; ++round) {
    // The top-most pending objects; their subtrees go with them.
    std::vector<Object*> doomed;
    std::function<void(Object&)> walk = [&](Object& o) {
      if (o.destroy_pending_) {
        doomed.push_back(&o);
        return;
      }
      for (auto& c : o.children()) walk(*c);
    };
    for (auto& r : roots_) walk(*r);
    if (doomed.empty()) return;
    for (Object* o : doomed) call_on_destroy(*o);
    for (Object* o : doomed) {
      std::unique_ptr<Object> gone = detach(*o);
      gone.reset();
    }
    destroy_queue_.clear();
  }
}

std::unique_ptr<Object> World::detach(Object& o) {
  auto take = [&](std::vector<std::unique_ptr<Object>>& list) -> std::unique_ptr<Object> {
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &o; });
    if (it == list.end()) return nullptr;
    std::unique_ptr<Object> out = std::move(*it);
    list.erase(it);
    return out;
  };
  std::unique_ptr<Object> out = o.parent_ ? take(o.parent_->children_) : take(roots_);
  o.parent_ = nullptr;
  tree_changed();
  return out;
}

void World::clear() {
  for (auto& r : roots_) r->destroy_pending_ = true;
  flush_destroys();
  roots_.clear();
  tree_changed();
  unstarted_ = 0;
  input_.clear();
  pending_scene_.clear();
  scene_name_.clear();
}

}  // namespace engine
