#include "engine/core/object.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log_hook.hpp"
#include "engine/core/world.hpp"

namespace engine {
namespace {

// Every object's slot: what it holds and its generation, and the slots free for reuse. Objects are
// made and freed on the frame's thread only. The table is never freed, so objects that go at
// process exit (a static world's) still find it.
struct Slots {
  std::vector<Object*> object;
  std::vector<std::uint32_t> generation;
  std::vector<std::uint32_t> free;
};
Slots& slots() {
  static Slots* s = new Slots;
  return *s;
}

}  // namespace

Object::Object(std::string name) : name_(std::move(name)) {
  Slots& s = slots();
  if (s.free.empty()) {
    s.object.push_back(this);
    s.generation.push_back(1);
    id_ = {static_cast<std::uint32_t>(s.object.size() - 1), 1};
  } else {
    const std::uint32_t i = s.free.back();
    s.free.pop_back();
    s.object[i] = this;
    id_ = {i, s.generation[i]};
  }
}

Object::~Object() {
  // Children go first: their components may still refer to components of this object
  // (a toggle to the group on its parent).
  children_.clear();
  kinds_.clear();
  components_.clear();
  Slots& s = slots();
  s.object[id_.index] = nullptr;
  if (++s.generation[id_.index] == 0) s.generation[id_.index] = 1;  // 0 names nothing
  s.free.push_back(id_.index);
}

Object* Object::resolve(ObjectId id) {
  const Slots& s = slots();
  if (id.index >= s.generation.size() || s.generation[id.index] != id.generation) return nullptr;
  return s.object[id.index];
}

void Object::set_world(World* w) {
  world_ = w;
  for (auto& c : children_) c->set_world(w);
}

bool Object::active_in_hierarchy() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

void Object::set_active(bool on) {
  if (active_ == on) return;
  active_ = on;
  // Behaviours of a subtree that becomes active for the first time wake now.
  if (on && world_ && active_in_hierarchy()) world_->wake_subtree(*this);
}

Vec3 Object::world_scale() const {
  Vec3 s = local_scale;
  for (const Object* p = parent_; p; p = p->parent_) {
    s.x *= p->local_scale.x;
    s.y *= p->local_scale.y;
    s.z *= p->local_scale.z;
  }
  return s;
}

Vec3 Object::world_position() const {
  // Folded from this object up in one walk (each ancestor maps the point into its parent's space),
  // not by asking the parent for its position and scale at every level.
  Vec3 p = local_position;
  for (const Object* q = parent_; q; q = q->parent_)
    p = {q->local_position.x + q->local_scale.x * p.x, q->local_position.y + q->local_scale.y * p.y,
         q->local_position.z + q->local_scale.z * p.z};
  return p;
}

void Object::set_world_position(Vec3 p) {
  if (!parent_) {
    local_position = p;
    return;
  }
  Vec3 pp = parent_->world_position();
  Vec3 ps = parent_->world_scale();
  auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  local_position = {div(p.x - pp.x, ps.x), div(p.y - pp.y, ps.y), div(p.z - pp.z, ps.z)};
}

WorldRect Object::world_rect() const {
  Vec3 c = world_position();
  Vec3 s = world_scale();
  float hw = std::abs(size.x * s.x) * 0.5f;
  float hh = std::abs(size.y * s.y) * 0.5f;
  return {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}

Object* Object::find_child(std::string_view path) const {
  const Object* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Object* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name_ == part && !c->destroy_pending_) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Object*>(cur);
}

Object& Object::add_child(std::string name) {
  auto child = std::make_unique<Object>(std::move(name));
  child->parent_ = this;
  child->world_ = world_;
  children_.push_back(std::move(child));
  if (world_) world_->tree_changed();
  return *children_.back();
}

Object& Object::adopt_child(std::unique_ptr<Object> child) {
  child->parent_ = this;
  child->set_world(world_);
  children_.push_back(std::move(child));
  if (world_) world_->tree_changed();
  return *children_.back();
}

bool Object::set_parent(Object* new_parent, bool keep_world) {
  // Only the world that holds an object moves it, and only within its own tree: moving it out of
  // the tree that owns it would leave an empty child behind.
  const char* refused = nullptr;
  if (!world_)
    refused = "it is in no world";
  else if (new_parent && new_parent->world_ != world_)
    refused = new_parent->world_ ? "the new parent is in another world" : "the new parent is in no world";
  if (refused) {
    core::log_line("\"" + name_ + "\" not moved under \"" +
                   (new_parent ? new_parent->name_ : std::string("the roots")) + "\": " + refused);
    return false;
  }
  if (new_parent == parent_) return true;
  for (Object* p = new_parent; p; p = p->parent_)
    if (p == this) return false;  // would make a cycle
  Vec3 wp = world_position();
  Vec3 ws = world_scale();
  World& world = *world_;
  Object* const old_parent = parent_;
  std::unique_ptr<Object> self = world.detach(*this);
  if (!self) {  // marked as the world's but not in its tree: nothing to move
    parent_ = old_parent;
    core::log_line("\"" + name_ + "\" not moved: its world does not hold it");
    return false;
  }
  parent_ = new_parent;
  if (new_parent)
    new_parent->children_.push_back(std::move(self));
  else
    world.adopt_root(std::move(self));
  world.tree_changed();
  if (keep_world) {
    Vec3 ps = new_parent ? new_parent->world_scale() : Vec3{1, 1, 1};
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    local_scale = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    set_world_position(wp);
  }
  return true;
}

Component* Object::find_component(std::string_view type_name) const {
  for (auto& c : components_)
    if (c->type_name_ == type_name) return c.get();
  return nullptr;
}

void Object::attach(std::unique_ptr<Component> c) {
  c->object_ = this;
  components_.push_back(std::move(c));
  components_changed();
}

std::unique_ptr<Component> Object::detach(Component& c) {
  auto it = std::find_if(components_.begin(), components_.end(), [&](auto& p) { return p.get() == &c; });
  if (it == components_.end()) return nullptr;
  std::unique_ptr<Component> out = std::move(*it);
  components_.erase(it);
  out->object_ = nullptr;
  components_changed();
  return out;
}

std::uint64_t Object::find_kind(const std::type_info& type, bool (*is)(const Component*)) const {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < components_.size(); ++i)
    if (is(components_[i].get())) bits |= std::uint64_t{1} << i;
  kinds_.push_back({&type, bits});
  return bits;
}

void Object::components_changed() {
  kinds_.clear();
  if (world_) world_->tree_changed();
}

void Object::destroy() {
  if (destroy_pending_) return;
  destroy_pending_ = true;
  // An object outside any world goes with whoever holds it; the mark keeps look-ups off it.
  if (world_) world_->queue_destroy(*this);
}

}  // namespace engine
