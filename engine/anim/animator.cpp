/*
 * Turns named booleans into eased moves and fades of the object that carries them. Configuring
 * stores the starting values and the motions, and waking snaps the object to the matching poses.
 * After that a changed boolean wakes its motions, and advancing moves their progress between 0 and
 * 1 until it reaches the target and they go quiet.
 */
#include "engine/anim/animator.hpp"

#include <algorithm>

#include "engine/core/world.hpp"
#include "engine/time/time.hpp"

namespace engine {
namespace {
Vec3 read_vec(const nlohmann::json& j) {
  Vec3 v;
  if (j.is_array()) {
    if (j.size() > 0) v.x = j[0].get<float>();
    if (j.size() > 1) v.y = j[1].get<float>();
    if (j.size() > 2) v.z = j[2].get<float>();
  }
  return v;
}
Animator::Pose read_pose(const nlohmann::json& j) {
  Animator::Pose p;
  if (j.contains("pos")) p.position = read_vec(j["pos"]);
  if (j.contains("alpha")) p.alpha = j["alpha"].get<float>();
  return p;
}
// Smooth start and end of a motion.
float ease(float t) { return t * t * (3 - 2 * t); }
}  // namespace

void Animator::set_bool(const std::string& name, bool v) {
  bool& p = params_[name];
  // A new name starts out false, so setting it to false wakes nothing, and neither does repeating
  // a value.
  if (p == v) return;
  p = v;
  for (auto& m : motions)
    if (m.param == name) m.settled = false;
}

bool Animator::get_bool(const std::string& name) const {
  auto it = params_.find(name);
  return it != params_.end() && it->second;
}

void Animator::apply(Motion& m) {
  float t = ease(m.progress);
  if (m.on.position || m.off.position) {
    Vec3 a = m.off.position.value_or(object().local_position);
    Vec3 b = m.on.position.value_or(object().local_position);
    object().local_position = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  if (m.on.alpha || m.off.alpha) {
    // A pose without alpha counts as 1: with off at 0, on unset and progress 0.25, the eased t is
    // 0.0625 * 2.5, so the group alpha is about 0.156.
    float a = m.off.alpha.value_or(1), b = m.on.alpha.value_or(1);
    object().group_alpha = a + (b - a) * t;
  }
}

void Animator::advance() {
  float dt = update_mode == UpdateMode::kUnscaled ? time::unscaled_delta() : time::delta();
  for (auto& m : motions) {
    if (m.settled) continue;
    float target = get_bool(m.param) ? 1.0f : 0.0f;
    // Progress is a share of the duration, so 0.05 s of a 0.25 s motion adds 0.2. A motion
    // reversed midway turns back from its current progress, without a jump.
    float step = m.duration > 0 ? dt / m.duration : 1.0f;
    // The clamp lands exactly on target, which the equality test for settling relies on.
    if (m.progress < target)
      m.progress = std::min(target, m.progress + step);
    else
      m.progress = std::max(target, m.progress - step);
    apply(m);
    // Once at rest the motion stops writing, so code may move the object freely.
    if (m.progress == target) m.settled = true;
  }
}

void Animator::configure(const nlohmann::json& j) {
  update_mode = j.value("update_mode", "scaled") == "unscaled" ? UpdateMode::kUnscaled : UpdateMode::kScaled;
  if (j.contains("params"))
    for (auto& [k, v] : j["params"].items()) params_[k] = v.get<bool>();
  if (j.contains("motions"))
    for (auto& mj : j["motions"]) {
      Motion m;
      m.param = mj.value("param", "isShow");
      if (mj.contains("on")) m.on = read_pose(mj["on"]);
      if (mj.contains("off")) m.off = read_pose(mj["off"]);
      m.duration = mj.value("duration", 0.25f);
      motions.push_back(m);
    }
}

void Animator::awake() {
  // Start at rest in the pose of the initial parameter values.
  for (auto& m : motions) {
    m.progress = get_bool(m.param) ? 1.0f : 0.0f;
    apply(m);
    // Marked settled, the motion is skipped by advance until set_bool changes its parameter.
    m.settled = true;
  }
}

void advance_animators() {
  std::vector<Animator*> list;
  for (Animator* a : World::get().components_of<Animator>())
    if (a->enabled && !a->object().destroy_pending() && a->object().active_in_hierarchy()) list.push_back(a);
  for (auto* a : list) a->advance();
}

}  // namespace engine
