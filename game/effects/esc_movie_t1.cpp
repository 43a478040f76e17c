// The overlay stays for the smallest whole number of 0.2 s steps that reaches the display time
// (1.5 s: 8 steps), counted in game time, so it waits while a panel has the time stopped.
#include "game/effects/esc_movie_t1.hpp"

#include "engine/core/world.hpp"
#include "engine/res/resources.hpp"
#include "engine/time/routine.hpp"
#include "engine/ui/graphic.hpp"

namespace game {

std::shared_ptr<const nlohmann::json> Esc_MovieT1::prefab;
float Esc_MovieT1::my_endms = 0;

Esc_MovieT1* Esc_MovieT1::Add(float my_x, float my_y, const std::string& my_pngpath, float my_ms) {
  prefab = engine::res::load_json("Prefabs/Esc_MovieT1");
  if (!prefab) return nullptr;
  engine::Object* copy = engine::World::get().instantiate(*prefab, {my_x, my_y, 0}, "Prefabs/Esc_MovieT1.json");
  if (!copy) return nullptr;
  // A path without a picture keeps the template's own picture rather than a blank panel.
  if (auto* image = copy->get<engine::Image>())
    if (auto picture = engine::res::load_picture(my_pngpath)) image->set_picture(std::move(picture));
  my_endms = my_ms;
  return copy->get<Esc_MovieT1>();
}

void Esc_MovieT1::start() {
  // Started here rather than at creation, so that the first test already sees the display time
  // of the Add that made this copy.
  start_routine(lo_showrtn());
}

engine::Routine Esc_MovieT1::lo_showrtn() {
  my_waitms = 0.2f;
  my_count = 0;
  while (my_count < my_endms) {
    co_await engine::wait_seconds(my_waitms);
    my_count += my_waitms;
  }
  object().destroy();
}

}  // namespace game
