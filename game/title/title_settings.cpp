// The settings behaviours of the title scene. Setting a control at start notifies its change
// handler when the stored value differs from the scene's, so a handler may store the value it
// was just given once more; that is harmless and keeps one path for every change.
#include "game/title/title_settings.hpp"

#include <string>

#include "engine/core/world.hpp"
#include "engine/sys/log.hpp"
#include "game/core/com_obj.hpp"
#include "game/core/scene_lookup.hpp"

namespace game {

namespace {

// The common object as the behaviour keeps it; a change that arrives before the behaviour's own
// start (a control set in the scene's first frame) still finds it.
ComObj* com(ComObj*& mine) {
  if (!mine) mine = ComObj::singleton;
  return mine;
}

void log_not_int(const engine::Object& child) {
  engine::log::write("TitleSetting_ToggleGroup_BackImage  ERROR: child.name is not INT" + child.name());
}

}  // namespace

void TitleSetting_DropDown_Level::start() {
  myComObj = ComObj::singleton;
  _dropdown = component_named<engine::Dropdown>("Set_Dropdown_Level");
  if (!myComObj || !_dropdown) return;
  _dropdown->set_value(myComObj->LoadInt("GameLevel", 0));
}

void TitleSetting_DropDown_Level::Changed(int val) {
  if (com(myComObj)) myComObj->SaveInt("GameLevel", val);
}

void TitleSetting_Slider_SoundBgm::start() {
  myComObj = ComObj::singleton;
  _slider = component_named<engine::Slider>("Set_Slider_SoundBgm");
  if (!myComObj || !_slider) return;
  const float v = myComObj->LoadFloat("SndBgmVolume", 1);
  _slider->set_value(v);
  myComObj->audioVolumeBGM(v);
}

void TitleSetting_Slider_SoundBgm::Changed(engine::Slider* sl) {
  if (!com(myComObj) || !sl) return;
  myComObj->SaveFloat("SndBgmVolume", sl->value());
  myComObj->audioVolumeBGM(sl->value());
}

void TitleSetting_Slider_SoundSE::start() {
  myComObj = ComObj::singleton;
  _slider = component_named<engine::Slider>("Set_Slider_SoundSE");
  if (!myComObj || !_slider) return;
  const float v = myComObj->LoadFloat("SndSEVolume", 1);
  _slider->set_value(v);
  myComObj->audioVolumeSE(v);
}

void TitleSetting_Slider_SoundSE::Changed(engine::Slider* sl) {
  if (!com(myComObj) || !sl) return;
  myComObj->SaveFloat("SndSEVolume", sl->value());
  myComObj->audioVolumeSE(sl->value());
  // A sample, so the player hears the new volume. A drag changes the value every frame: each
  // change starts the sample again rather than adding a copy over the ones still sounding.
  myComObj->audioStopSE();
  myComObj->audioPlaySE("se_ItemGet");
}

void TitleSetting_ToggleGroup_BackImage::start() {
  myComObj = ComObj::singleton;
  if (!myComObj) return;
  const int n = myComObj->LoadInt("BackImage", 0);
  // Switching one on may notify and switch others off; the children themselves stay put.
  for (const auto& child : object().children()) {
    const auto number = PrefStore::ParseInt(child->name());
    if (!number) {
      log_not_int(*child);
      continue;
    }
    if (*number != n) continue;
    if (auto* t = child->get<engine::Toggle>()) t->set_is_on(true);
  }
}

void TitleSetting_ToggleGroup_BackImage::ToggleGroup_Changed(bool flag) {
  // A toggle going off is the other half of a switch; only the one going on is stored.
  if (!flag || !com(myComObj)) return;
  for (const auto& child : object().children()) {
    auto* t = child->get<engine::Toggle>();
    if (!t || !t->is_on()) continue;
    if (const auto number = PrefStore::ParseInt(child->name()))
      myComObj->SaveInt("BackImage", *number);
    else
      log_not_int(*child);
  }
}

void TitleSetting_Toggle_GamePad::start() {
  myComObj = ComObj::singleton;
  _toggle = component_named<engine::Toggle>("Set_Toggle_GamePad");
  if (!myComObj || !_toggle) return;
  _toggle->set_is_on(myComObj->LoadBool("GamePad", false));
}

void TitleSetting_Toggle_GamePad::Changed(bool val) {
  if (com(myComObj)) myComObj->SaveBool("GamePad", val);
}

}  // namespace game
