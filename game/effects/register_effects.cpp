// Registers the effects folder's behaviours under the names the scenes and templates use.
#include "engine/core/registry.hpp"
#include "game/effects/animation_unscaled_time.hpp"
#include "game/effects/esc_movie_t1.hpp"
#include "game/effects/invisible_graphic.hpp"
#include "game/effects/zoom_msg_text1.hpp"
#include "game/register.hpp"

namespace game {
void register_effects() {
  auto& r = engine::Registry::get();
  r.add_type<Esc_MovieT1>("Esc_MovieT1");
  r.add_type<ZoomMsgText1>("ZoomMsgText1");
  r.add_type<Animation_UnscaledTime>("Animation_UnscaledTime");
  r.add_type<InvisibleGraphic>("InvisibleGraphic");
}
}  // namespace game
