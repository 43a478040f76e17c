#include "engine/res/scene_reader.hpp"

#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/registry.hpp"
#include "engine/sys/log.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {
namespace {

Vec3 read_vec3(const nlohmann::json& j, Vec3 fallback) {
  if (!j.is_array()) return fallback;
  Vec3 v = fallback;
  if (j.size() > 0) v.x = j[0].get<float>();
  if (j.size() > 1) v.y = j[1].get<float>();
  if (j.size() > 2) v.z = j[2].get<float>();
  return v;
}

}  // namespace

void register_builtin_types() {
  static bool done = false;
  if (done) return;
  done = true;
  Registry& r = Registry::get();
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
  r.add_type<AudioSource>("AudioSource");
}

std::unique_ptr<Object> read_object(const nlohmann::json& j) {
  register_builtin_types();
  auto o = std::make_unique<Object>(j.value("name", "Object"));
  if (j.contains("active")) o->set_active(j["active"].get<bool>());
  if (j.contains("size") && j["size"].is_array() && j["size"].size() >= 2)
    o->size = {j["size"][0].get<float>(), j["size"][1].get<float>()};
  if (j.contains("pos")) o->local_position = read_vec3(j["pos"], {});
  if (j.contains("scale")) o->local_scale = read_vec3(j["scale"], {1, 1, 1});
  if (j.contains("components"))
    for (auto& cj : j["components"]) {
      std::string type = cj.value("type", "");
      Configurable* c = Registry::get().create(type, *o);
      if (!c) {
        log::write("scene: object \"" + o->name() + "\": unknown component type \"" + type + "\"");
        continue;
      }
      c->configure(cj);
    }
  if (j.contains("children"))
    for (auto& cj : j["children"]) {
      o->adopt_child(read_object(cj));
    }
  return o;
}

}  // namespace engine
