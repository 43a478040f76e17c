/*
 * Requests the scene's clip from the common object, skipping silently when either is absent.
 */
#include "game/core/scene_music.hpp"

#include "game/core/com_obj.hpp"

namespace game {

void SceneMusic::start() {
  if (ComObj::singleton && !bgm.empty()) ComObj::singleton->audioPlayBGM(bgm);
}

}  // namespace game
