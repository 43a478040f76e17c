// The message starts at a tenth of its template's scale and multiplies scale and alpha at each
// 0.05 s step; summed in single precision the count passes 0.9 only after the 18th step.
#include "game/effects/zoom_msg_text1.hpp"

#include "engine/core/world.hpp"
#include "engine/res/resources.hpp"
#include "engine/time/routine.hpp"

namespace game {

std::shared_ptr<const nlohmann::json> ZoomMsgText1::prefab;

ZoomMsgText1* ZoomMsgText1::Add(float my_x, float my_y, const std::string& my_msg) {
  prefab = engine::res::load_json("Prefabs/ZoomMsgText1");
  if (!prefab) return nullptr;
  engine::Object* copy = engine::World::get().instantiate(*prefab, {my_x, my_y, 0}, "Prefabs/ZoomMsgText1.json");
  if (!copy) return nullptr;
  if (auto* text = copy->get<engine::Text>()) text->text = my_msg;
  return copy->get<ZoomMsgText1>();
}

void ZoomMsgText1::start() { start_routine(lo_zoomrtn()); }

namespace {
void scale_by(engine::Object& o, float f) {
  o.local_scale.x *= f;
  o.local_scale.y *= f;
  o.local_scale.z *= f;
}
}  // namespace

engine::Routine ZoomMsgText1::lo_zoomrtn() {
  my_endms = 0.9f;
  my_waitms = 0.05f;
  my_ui_diameter = 1.18f;
  my_count = 0;
  scale_by(object(), 0.1f);
  my_text = object().get<engine::Text>();
  my_alpha = my_text ? my_text->color.a : 1.0f;
  my_alpha_diameter = 0.95f;

  while (true) {
    co_await engine::wait_seconds(my_waitms);
    my_count += my_waitms;
    scale_by(object(), my_ui_diameter);
    my_alpha *= my_alpha_diameter;
    if (my_text) my_text->color.a = my_alpha;
    // The last change is applied and the object removed in the same step: it is never drawn.
    if (!(my_count < my_endms)) break;
  }
  object().destroy();
}

}  // namespace game
