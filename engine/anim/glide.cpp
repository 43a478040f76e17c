/*
 * Plays motions that need no trigger: one slides an object along an eased path with an optional
 * sway, the other shows one child at a time in a loop. Both set their first state at start, then
 * add up frame time in update and derive the position or page from it.
 */
#include "engine/anim/glide.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/object.hpp"
#include "engine/time/time.hpp"

namespace engine {

namespace {
float frame_time(bool unscaled) { return unscaled ? time::unscaled_delta() : time::delta(); }
}  // namespace

void Glide::start() {
  from_ = object().local_position;
  by_ = by;
  Object* parent = object().parent();
  if (reference_width > 0 && parent) {
    const Vec2 size = parent->size;
    // With a parent of 1920 by 1080 and a reference width of 960, a from.x of 0.25 gives 480 and
    // the scale is 2. The object keeps its own z.
    from_ = {from.x * size.x, from.y * size.y, from_.z};
    by_ = {by.x * size.x, by.y * size.y, by.z};
    const float k = size.x / reference_width;
    object().local_scale = {k, k, 1};
  }
  object().local_position = from_;
}

void Glide::update() {
  elapsed_ += frame_time(unscaled);
  // Until the delay has passed, the clamp holds t at 0 and the object waits at its starting point.
  float t = duration > 0 ? std::clamp((elapsed_ - delay) / duration, 0.0f, 1.0f) : 1.0f;
  float ease = t * t * (3 - 2 * t);  // gentle start and end
  float sway = 0;
  // The factor 1 - t fades the sway out, so the object comes to rest exactly at from_ + by_.
  if (bob != 0 && bob_period > 0 && elapsed_ > delay && t < 1)
    sway = bob * std::sin(2 * std::numbers::pi_v<float> * (elapsed_ - delay) / bob_period) * (1 - t);
  const float lift = reference_width > 0 && object().parent() ? object().parent()->size.y : 1;
  object().local_position = {from_.x + by_.x * ease, from_.y + by_.y * ease + sway * lift, from_.z + by_.z * ease};
}

void Glide::configure(const nlohmann::json& j) {
  if (j.contains("by") && j["by"].is_array() && j["by"].size() >= 2)
    by = {j["by"][0].get<float>(), j["by"][1].get<float>(), j["by"].size() > 2 ? j["by"][2].get<float>() : 0.0f};
  if (j.contains("from") && j["from"].is_array() && j["from"].size() >= 2)
    from = {j["from"][0].get<float>(), j["from"][1].get<float>(), 0};
  reference_width = std::max(0.0f, j.value("reference_width", reference_width));
  delay = std::max(0.0f, j.value("delay", delay));
  duration = std::max(0.0f, j.value("duration", duration));
  bob = j.value("bob", bob);
  bob_period = j.value("bob_period", bob_period);
  unscaled = j.value("update_mode", std::string("scaled")) == "unscaled";
}

void Flipbook::show(std::size_t page) {
  page_ = page;
  auto& kids = object().children();
  for (std::size_t i = 0; i < kids.size(); ++i) kids[i]->set_active(i == page_);
}

void Flipbook::start() { show(0); }

void Flipbook::update() {
  const std::size_t pages = std::min(durations.size(), object().children().size());
  if (pages < 2) return;
  elapsed_ += frame_time(unscaled);
  std::size_t page = page_;
  // A long frame may pass several pages; a page of no length is skipped at once.
  for (std::size_t guard = 0; guard < pages && elapsed_ >= durations[page]; ++guard) {
    // The remainder carries over, so page times don't drift: with durations 0.1 and 0.2, a sum of
    // 0.25 turns one page and leaves 0.15. The guard ends the loop after one round, even if every
    // duration is 0.
    elapsed_ -= durations[page];
    page = (page + 1) % pages;
  }
  if (page != page_) show(page);
}

void Flipbook::configure(const nlohmann::json& j) {
  durations.clear();
  if (j.contains("durations") && j["durations"].is_array())
    for (auto& d : j["durations"]) durations.push_back(std::max(0.0f, d.get<float>()));
  unscaled = j.value("update_mode", std::string("scaled")) == "unscaled";
}

}  // namespace engine
