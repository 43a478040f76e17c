// Scene objects: a name, an active flag, a rect, ordered children and components.
#pragma once
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class Object;
class World;

// Names an object without owning it: the object's slot and the slot's generation. The slot's
// generation moves on when its object is freed, so an id kept past its object (by a pressed
// control, a bound call, a routine) finds nothing, even once the slot holds another object.
struct ObjectId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 is never given out: a default id names nothing
  bool operator==(const ObjectId&) const = default;
};

// Base of everything that can sit on an object. The object owns its components.
class Component {
 public:
  virtual ~Component() = default;
  Object& object() const { return *object_; }
  // The registered type name ("Image", "GameMgr"), set when made through the registry.
  const std::string& type_name() const { return type_name_; }

 private:
  friend class Object;
  friend class Registry;
  Object* object_ = nullptr;
  std::string type_name_;
};

class Object {
 public:
  explicit Object(std::string name);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // This object's id, and the object an id names (nullptr once it is freed), in constant time.
  ObjectId id() const { return id_; }
  static Object* resolve(ObjectId id);
  // The world whose tree holds this object; nullptr while it is held by whoever built it.
  World* world() const { return world_; }

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }

  // Own flag, and active in the hierarchy (this and every ancestor active).
  bool active_self() const { return active_; }
  bool active_in_hierarchy() const;
  void set_active(bool on);

  // Rect: centre pivot, y up, local position relative to the parent's centre.
  Vec2 size{100, 100};
  Vec3 local_position;
  Vec3 local_scale{1, 1, 1};
  // Multiplies the drawing of this subtree; at 0 the subtree also takes no pointer events.
  float group_alpha = 1;

  Vec3 world_position() const;
  void set_world_position(Vec3 p);
  Vec3 world_scale() const;
  WorldRect world_rect() const;

  Object* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
  // A child by name, or a path of names "A/B/C"; inactive children included.
  Object* find_child(std::string_view path) const;
  // Adds a new child at the end and returns it.
  Object& add_child(std::string name);
  // Appends an object built elsewhere as the last child.
  Object& adopt_child(std::unique_ptr<Object> child);
  // Moves this object under new_parent (nullptr: to the scene's roots), at the end of its children.
  // keep_world keeps the world position (and world scale) unchanged. Only an object of a world
  // moves, and only within its world: anything else is refused with a log line and nothing moves.
  // Returns whether it moved (or already was there).
  bool set_parent(Object* new_parent, bool keep_world = true);

  // Components. get<T>() is the first component that is a T (a class derived from T included),
  // get_all<T>() every one in order. Which components are a T is found by dynamic_cast once per
  // object and type and kept until the object's components change: a repeated look-up, found or
  // not, costs pointer compares instead of the cast's walk and name compares.
  template <class T>
  T* get() const {
    static_assert(std::is_base_of_v<Component, T>, "components are looked up by a Component type");
    if (components_.size() > kKindBits) {
      for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
      return nullptr;
    }
    const std::uint64_t m = kind_bits<T>();
    return m ? static_cast<T*>(components_[std::countr_zero(m)].get()) : nullptr;
  }
  template <class T>
  std::vector<T*> get_all() const {
    static_assert(std::is_base_of_v<Component, T>, "components are looked up by a Component type");
    std::vector<T*> out;
    if (components_.size() > kKindBits) {
      for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
      return out;
    }
    for (std::uint64_t m = kind_bits<T>(); m; m &= m - 1)
      out.push_back(static_cast<T*>(components_[std::countr_zero(m)].get()));
    return out;
  }
  template <class T>
  T& add() {
    auto p = std::make_unique<T>();
    T& ref = *p;
    attach(std::move(p));
    return ref;
  }
  template <class T>
  T& get_or_add() {
    if (T* t = get<T>()) return *t;
    return add<T>();
  }
  Component* find_component(std::string_view type_name) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  void attach(std::unique_ptr<Component> c);
  // Takes a component off this object and hands it to the caller, its hooks not called (nullptr
  // when it is not on this object).
  std::unique_ptr<Component> detach(Component& c);

  // Survives scene loads (only meaningful for root objects; a nested one is moved to the roots).
  bool survive_loads = false;
  // Destroys the object and its subtree at the end of the frame.
  void destroy();
  bool destroy_pending() const { return destroy_pending_; }

 private:
  friend class World;
  void set_world(World* w);
  ObjectId id_;
  World* world_ = nullptr;
  std::string name_;
  bool active_ = true;
  bool destroy_pending_ = false;
  Object* parent_ = nullptr;
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;

  // Bit i set: components_[i] is a T. Kept per type, by the address of its type_info (a type whose
  // type_info comes twice, from two shared libraries, is kept twice), until the components
  // change; an object of more than 64 components casts on every look-up.
  static constexpr std::size_t kKindBits = 64;
  struct KindBits {
    const std::type_info* type;
    std::uint64_t bits;
  };
  mutable std::vector<KindBits> kinds_;
  template <class T>
  static bool is_a(const Component* c) {
    return dynamic_cast<const T*>(c) != nullptr;
  }
  template <class T>
  std::uint64_t kind_bits() const {
    return kind_bits(typeid(T), &is_a<T>);
  }
  // is tells whether a component is of the type; it is asked only when the type is not kept.
  std::uint64_t kind_bits(const std::type_info& type, bool (*is)(const Component*)) const {
    for (const KindBits& k : kinds_)
      if (k.type == &type) return k.bits;
    return find_kind(type, is);
  }
  std::uint64_t find_kind(const std::type_info& type, bool (*is)(const Component*)) const;
  void components_changed();
};

// A handle to an object that may be freed first: it resolves to the object while it lives and to
// nullptr after, whatever has been made since.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(const Object* o) : id_(o ? o->id() : ObjectId{}) {}  // NOLINT: a pointer converts
  Object* get() const { return Object::resolve(id_); }
  Object* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  ObjectId id() const { return id_; }
  void reset() { id_ = {}; }
  bool operator==(const ObjectRef& o) const { return id_ == o.id_; }

 private:
  ObjectId id_;
};

}  // namespace engine
