// The running world: the objects of the current scene (and those that survive loads), scene
// loading by name, look-ups, the frame with its hooks, deferred destroy, pointer input queue.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {

class Behaviour;

// What turns scene files into objects for a world. The core reads no files: the resource layer
// gives the world one of these.
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  // Every root of the named scene, all read before anything of the running scene goes. False
  // when the scene is refused; the source has then written one log line naming the file and the
  // member.
  virtual bool read_scene(const std::string& name, std::vector<std::unique_ptr<Object>>& roots) = 0;
  // One object tree from scene-file JSON; nullptr, with *error naming the member, when refused.
  virtual std::unique_ptr<Object> read_object(const nlohmann::json& j, std::string* error) = 0;
};

struct PointerEvent {
  enum class Kind { kDown, kMove, kUp };
  Kind kind = Kind::kDown;
  Vec2 position;  // screen pixels, origin lower left
  int pointer_id = 0;
};

class World {
 public:
  // The game's world. The engine's own code reaches a world through its objects instead, so more
  // than one can exist (a test builds a second one).
  static World& get();
  World() = default;
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Screen size in pixels; canvases follow it at the start of each frame.
  Vec2 screen_size() const { return screen_; }
  void set_screen_size(Vec2 s) { screen_ = s; }

  // Where scenes and templates are read from (not owned), and what advances the frame clock: it is
  // called first in each frame with the frame's real length. The runtime sets both.
  void set_scene_source(SceneSource* s) { scene_source_ = s; }
  void set_clock(void (*begin_frame)(float real_dt)) { clock_ = begin_frame; }

  // Scene loading. load_scene asks for a load at the end of the current frame; load_scene_now
  // replaces the scene at once (start of a run). Both keep the objects marked survive_loads.
  void load_scene(const std::string& name) { pending_scene_ = name; }
  bool load_scene_now(std::string name);
  const std::string& scene_name() const { return scene_name_; }
  bool scene_load_pending() const { return !pending_scene_.empty(); }

  // Builds objects from scene-file JSON as new roots of the current scene, wakes them, and
  // returns the first. Used by template copies. A refused template (see read_object) gives nullptr
  // and one log line naming `source` and the member.
  Object* instantiate(const nlohmann::json& object_json, Vec3 world_position, const std::string& source = "a template");

  // The first active object with exactly this name, in tree order.
  Object* find(std::string_view name) const;
  // As find, then a child path: "Name/Child/Grandchild" (inactive children included).
  Object* find_path(std::string_view path) const;
  // Any object (active or not) with this name.
  Object* find_any(std::string_view name) const;
  const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
  // Visits every object in tree order (draw order); stop by returning false.
  void visit(const std::function<bool(Object&)>& f) const;

  // Every component of type T in the world, in tree order, active or not. The lists are kept
  // between frames and made again only after the tree has changed (objects or components
  // added, moved or destroyed), so a frame does not search the tree for them.
  template <class T>
  std::vector<T*> components_of() {
    const std::vector<Component*>& all = listed(typeid(T), &Object::is_a<T>);
    std::vector<T*> out;
    out.reserve(all.size());
    for (Component* c : all) out.push_back(static_cast<T*>(c));
    return out;
  }
  // Called by Object whenever the tree's shape or an object's components change.
  void tree_changed() { ++tree_version_; }
  // Changes whenever the tree does: caches of facts about objects are good while it stays.
  std::uint64_t tree_version() const { return tree_version_; }

  // Runs one frame of real length real_dt.
  void frame(float real_dt);
  void queue_pointer(PointerEvent e) { input_.push_back(e); }

  // Hooks the subsystems add: input delivery, per-frame work after the behaviours (animators,
  // network polling), and drawing-independent canvas updates.
  void set_input_handler(std::function<void(const PointerEvent&)> h) { input_handler_ = std::move(h); }
  void add_late_update_hook(std::function<void()> h) { late_hooks_.push_back(std::move(h)); }
  // What lays the roots out on the screen (the UI fits its canvases): called at the start of
  // each frame and once a scene's objects are in, before they wake.
  void set_layout(std::function<void()> layout) { layout_ = std::move(layout); }

  // Removes every object and hook-independent state (tests).
  void clear();

  // Used by Object.
  void wake_subtree(Object& o);
  void queue_destroy(Object& o) { destroy_queue_.push_back(&o); }
  std::unique_ptr<Object> detach(Object& o);
  void adopt_root(std::unique_ptr<Object> o) {
    o->set_world(this);
    roots_.push_back(std::move(o));
    tree_changed();
  }
  // Destroys queued objects now (end of frame).
  void flush_destroys();
  // Used by Behaviour when it has begun a routine: the routine pass looks for it again.
  void routine_begun() { ++routines_begun_; }

 private:
  void lay_out() {
    if (layout_) layout_();
  }
  void destroy_now(Object& o);
  void call_on_destroy(Object& o);
  struct Listed {
    std::uint64_t version = ~std::uint64_t{0};
    std::vector<Component*> list;
  };
  const std::vector<Component*>& listed(const std::type_info& type, bool (*is)(const Component*));

  std::vector<std::unique_ptr<Object>> roots_;
  std::string scene_name_;
  std::string pending_scene_;
  std::vector<Object*> destroy_queue_;
  std::vector<PointerEvent> input_;
  std::function<void(const PointerEvent&)> input_handler_;
  std::vector<std::function<void()>> late_hooks_;
  std::function<void()> layout_;
  SceneSource* scene_source_ = nullptr;
  void (*clock_)(float) = nullptr;
  Vec2 screen_{1280, 720};
  std::uint64_t tree_version_ = 0;
  std::unordered_map<const std::type_info*, Listed> listed_;
  // The frame's passes walk lists instead of the tree. behaviours_ is every behaviour in tree order
  // as it stood when a pass began, taken again only when the tree has changed since; each pass
  // has its part of it (those not started yet, those that still update, those with routines),
  // made again from it when it is taken again (the routines' part also when a routine has begun)
  // and left without those that no longer belong after each pass.
  struct PassList {
    std::vector<Behaviour*> list;
    std::uint64_t made_from = 0;  // the behaviours_take_ it was made from
    std::uint64_t routines_begun = 0;
  };
  void take_behaviours();
  template <class Keep>
  PassList& pass_list(PassList& p, Keep keep);
  std::vector<Behaviour*> behaviours_;
  std::uint64_t behaviours_version_ = ~std::uint64_t{0};
  std::uint64_t behaviours_take_ = 0;
  PassList waiting_, updating_, running_;
  std::uint64_t routines_begun_ = 0;  // routines begun in this world so far
  // Behaviours woken and not yet started: the start pass is skipped while there are none.
  long unstarted_ = 0;
};

// Shorthands for the running world.
inline Object* find(std::string_view name) { return World::get().find(name); }

}  // namespace engine
