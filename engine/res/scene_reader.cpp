/*
 * Builds a tree of Objects from JSON and gives up the whole tree at the first member that does not
 * fit. The public read_object walks the nodes with a work list, and read_one reads a single node
 * and creates its components through the Registry, which is why the built-in types are registered
 * before the walk. The checks throw a Refusal that starts with the member's JSON pointer;
 * read_object catches it and turns it into null and an error text.
 */
#include "engine/res/scene_reader.hpp"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/anim/glide.hpp"
#include "engine/anim/shake.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/registry.hpp"
#include "engine/sys/log.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {
namespace {

// A pointer deep in a tree is shortened to its start and its end.
std::string shortened(const std::string& member) {
  if (member.size() <= 120) return member;
  // At most 60 + 5 + 50 = 115 characters, so the short form is shorter than what it replaces.
  return member.substr(0, 60) + "/.../" + member.substr(member.size() - 50);
}

// A refusal of one member; `member` is its JSON pointer.
struct Refusal : std::runtime_error {
  Refusal(const std::string& member, const std::string& why) : std::runtime_error(shortened(member) + ": " + why) {}
};

std::string text(double d) {
  char buf[32];
  // %g drops trailing zeros, so a limit of 100 reads "100" in the message.
  std::snprintf(buf, sizeof buf, "%g", d);
  return buf;
}

float number_in(const nlohmann::json& v, const std::string& member, float lo, float hi) {
  if (!v.is_number()) throw Refusal(member, "must be a number, is " + std::string(v.type_name()));
  const double d = v.get<double>();
  // Compared as a double, before narrowing, so a value too large for a float is refused rather
  // than turned into infinity. Both limits are themselves allowed.
  if (!std::isfinite(d) || d < lo || d > hi) throw Refusal(member, "must lie in " + text(lo) + " .. " + text(hi));
  return static_cast<float>(d);
}

// The key must be present, since [] on a const JSON object does not cope with a missing one;
// callers ask contains() first. The result refers into j and lives no longer than it.
const nlohmann::json& array_of(const nlohmann::json& j, const char* key, const std::string& member, std::size_t min,
                               std::size_t max) {
  const nlohmann::json& v = j[key];
  if (!v.is_array() || v.size() < min || v.size() > max)
    throw Refusal(member, "must be an array of " + std::to_string(min) +
                              (min == max ? "" : " to " + std::to_string(max)) + " entries");
  return v;
}

// The v passed in holds the defaults, and a two-entry array keeps its z: a "pos" of [5, 7] ends
// with z 0, a "scale" of [2, 2] with z 1.
Vec3 read_vec3(const nlohmann::json& j, const char* key, const std::string& at, Vec3 v, float limit) {
  const std::string member = at + "/" + key;
  const nlohmann::json& a = array_of(j, key, member, 2, 3);
  v.x = number_in(a[0], member + "/0", -limit, limit);
  v.y = number_in(a[1], member + "/1", -limit, limit);
  if (a.size() > 2) v.z = number_in(a[2], member + "/2", -limit, limit);
  return v;
}

// Reads the object's own members and components; children are left to the caller.
std::unique_ptr<Object> read_one(const nlohmann::json& j, const std::string& at) {
  if (!j.is_object()) throw Refusal(at.empty() ? "/" : at, "an object must be a JSON object");
  std::string name = "Object";
  if (j.contains("name")) {
    if (!j["name"].is_string()) throw Refusal(at + "/name", "must be a string");
    name = j["name"].get<std::string>();
  }
  auto o = std::make_unique<Object>(std::move(name));
  if (j.contains("active")) {
    if (!j["active"].is_boolean()) throw Refusal(at + "/active", "must be true or false");
    o->set_active(j["active"].get<bool>());
  }
  if (j.contains("size")) {
    const nlohmann::json& s = array_of(j, "size", at + "/size", 2, 2);
    o->size = {number_in(s[0], at + "/size/0", 0, kMaxSceneCoordinate),
               number_in(s[1], at + "/size/1", 0, kMaxSceneCoordinate)};
  }
  if (j.contains("pos")) o->local_position = read_vec3(j, "pos", at, {}, kMaxSceneCoordinate);
  if (j.contains("scale")) o->local_scale = read_vec3(j, "scale", at, {1, 1, 1}, kMaxSceneScale);
  if (j.contains("components")) {
    const nlohmann::json& list = j["components"];
    if (!list.is_array()) throw Refusal(at + "/components", "must be an array");
    for (std::size_t i = 0; i < list.size(); ++i) {
      const nlohmann::json& cj = list[i];
      const std::string member = at + "/components/" + std::to_string(i);
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
        throw Refusal(member, "a component must be an object with a \"type\" string");
      const std::string type = cj["type"].get<std::string>();
      Configurable* c = Registry::get().create(type, *o);
      // A component the game does not know means content made for another build: refused
      // whole rather than played with a part missing.
      if (!c) throw Refusal(member, "unknown component type \"" + type + "\"");
      // What configure throws knows nothing of its place in the file, so it is thrown again with
      // the pointer and type in front, as in "/objects/0/components/1 (Image): ...".
      try {
        c->configure(cj);
      } catch (const std::exception& e) {
        throw Refusal(member + " (" + type + ")", e.what());
      }
    }
  }
  // Checked here because read_object goes on to index the children as an array.
  if (j.contains("children") && !j["children"].is_array()) throw Refusal(at + "/children", "must be an array");
  return o;
}

}  // namespace

void register_builtin_types() {
  // Every read_object call comes through here, so the flag keeps the types from being added again.
  static bool done = false;
  if (done) return;
  done = true;
  Registry& r = Registry::get();
  // These strings are what a scene file writes as "type"; a file that uses an unregistered one is
  // refused whole.
  r.add_type<Canvas>("Canvas");
  r.add_type<Image>("Image");
  r.add_type<Text>("Text");
  r.add_type<Mask>("Mask");
  r.add_type<Button>("Button");
  r.add_type<Slider>("Slider");
  r.add_type<Dropdown>("Dropdown");
  r.add_type<Toggle>("Toggle");
  r.add_type<ToggleGroup>("ToggleGroup");
  r.add_type<InputField>("InputField");
  r.add_type<EventTrigger>("EventTrigger");
  r.add_type<Animator>("Animator");
  r.add_type<Shake>("Shake");
  r.add_type<Glide>("Glide");
  r.add_type<Flipbook>("Flipbook");
  r.add_type<AudioSource>("AudioSource");
}

std::unique_ptr<Object> read_object(const nlohmann::json& j, std::string* error, const std::string& where) {
  register_builtin_types();
  // Walked with a list of its own rather than by recursion: the file decides how deep it goes.
  struct Pending {
    // Borrowed from the caller's document, which outlives the walk.
    const nlohmann::json* json;
    // Null for the root only. It stays valid when the owning unique_ptr is moved, because the
    // Object itself stays where it is.
    Object* parent;
    std::string at;
    // The root counts as 1, so a tree of exactly kMaxSceneDepth levels is accepted.
    int depth;
  };
  std::unique_ptr<Object> root;
  std::vector<Pending> todo{{&j, nullptr, where, 1}};
  try {
    while (!todo.empty()) {
      // Taken out before the pop, because the pushes below may move the list's storage.
      Pending p = std::move(todo.back());
      todo.pop_back();
      if (p.depth > kMaxSceneDepth)
        throw Refusal(p.at, "objects nest deeper than " + std::to_string(kMaxSceneDepth) + " levels");
      auto o = read_one(*p.json, p.at);
      // Kept for the children's entries, as o is empty after the move.
      Object* raw = o.get();
      if (p.parent) {
        // Attached before its own children are read, so when a later node throws, everything built
        // so far hangs from root and is freed with it.
        p.parent->adopt_child(std::move(o));
      } else {
        root = std::move(o);
      }
      if (p.json->contains("children")) {
        const nlohmann::json& children = (*p.json)["children"];
        // Pushed last to first, so children are read, and kept, in file order.
        for (std::size_t i = children.size(); i-- > 0;)
          todo.push_back({&children[i], raw, p.at + "/children/" + std::to_string(i), p.depth + 1});
      }
    }
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
  return root;
}

}  // namespace engine
