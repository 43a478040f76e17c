// Registers the title scene's behaviours and every method its scene binds to buttons and controls.
#include <string>

#include "engine/core/registry.hpp"
#include "game/register.hpp"
#include "game/rules/stages.hpp"
#include "game/title/title_mgr.hpp"
#include "game/title/title_settings.hpp"

namespace game {

namespace {

using engine::Arg;

// T has to be named at each call, because it cannot be deduced from a lambda. The type string is
// passed separately and must be the name that T is registered under.
template <class T>
void bind(const char* type, const char* method, std::function<void(T&, const Arg&)> f) {
  engine::Registry::get().add_method<T>(type, method, std::move(f));
}

// For methods without parameters: the member pointer is kept by value and the control's argument
// is dropped.
void bind_title_button(const char* method, void (TitleMgr::*m)()) {
  bind<TitleMgr>("TitleMgr", method, [m](TitleMgr& t, const Arg&) { (t.*m)(); });
}

}  // namespace

void register_title() {
  auto& r = engine::Registry::get();
  r.add_type<TitleMgr>("TitleMgr");
  r.add_type<TitleSetting_DropDown_Level>("TitleSetting_DropDown_Level");
  r.add_type<TitleSetting_Slider_SoundBgm>("TitleSetting_Slider_SoundBgm");
  r.add_type<TitleSetting_Slider_SoundSE>("TitleSetting_Slider_SoundSE");
  r.add_type<TitleSetting_ToggleGroup_BackImage>("TitleSetting_ToggleGroup_BackImage");
  r.add_type<TitleSetting_Toggle_GamePad>("TitleSetting_Toggle_GamePad");

  // A start button per row of the stage table: "Button_Gama00" launches stage 0.
  for (std::size_t n = 0; n < stages().size(); ++n) {
    // Copied into the lambda, so each button keeps its own number after the loop moves on. The
    // bound names lead straight to lo_launch, not through the TitleMgr methods of the same names,
    // so a new row in the stage table needs no new method here.
    const int stage = static_cast<int>(n);
    const std::string method = "Button_Gama" + stage_digits(n);
    bind<TitleMgr>("TitleMgr", method.c_str(), [stage](TitleMgr& t, const Arg&) { t.lo_launch(stage); });
  }
  bind_title_button("StartButtons_Set", &TitleMgr::StartButtons_Set);
  bind_title_button("Button_Setting", &TitleMgr::Button_Setting);
  bind_title_button("Button_SettingExit", &TitleMgr::Button_SettingExit);
  bind_title_button("Button_Manual", &TitleMgr::Button_Manual);
  bind_title_button("Button_ManualExit", &TitleMgr::Button_ManualExit);
  bind_title_button("Button_Ranking", &TitleMgr::Button_Ranking);
  bind_title_button("Button_RankingExit", &TitleMgr::Button_RankingExit);
  bind_title_button("Button_AboutUs", &TitleMgr::Button_AboutUs);
  bind_title_button("Button_AboutUsExit", &TitleMgr::Button_AboutUsExit);
  bind_title_button("Button_AboutUs_MsgSend", &TitleMgr::Button_AboutUs_MsgSend);
  bind_title_button("Button_Review_WindowOpen", &TitleMgr::Button_Review_WindowOpen);
  bind_title_button("Button_PolycyUrlOpen", &TitleMgr::Button_PolycyUrlOpen);
  bind_title_button("Button_MsgExit", &TitleMgr::Button_MsgExit);
  // The argument is the message text itself, so one method serves every control that shows a
  // message.
  bind<TitleMgr>("TitleMgr", "Button_Msg", [](TitleMgr& t, const Arg& a) { t.Button_Msg(engine::arg_string(a)); });
  // The text is the name of the scene to jump to. Unlike lo_launch, this path does not set the
  // current stage number and does not check for an open panel.
  bind<TitleMgr>("TitleMgr", "my_Button_Games_Rtn",
                 [](TitleMgr& t, const Arg& a) { t.my_Button_Games_Rtn(engine::arg_string(a)); });

  // The handler stores the number it is given at once, with no separate confirm step.
  bind<TitleSetting_DropDown_Level>(
      "TitleSetting_DropDown_Level", "Changed",
      [](TitleSetting_DropDown_Level& s, const Arg& a) { s.Changed(engine::arg_int(a)); });
  // The slider itself is passed, and the handler reads the volume from it. If the argument holds
  // no slider, the handler gets null and returns without storing.
  bind<TitleSetting_Slider_SoundBgm>(
      "TitleSetting_Slider_SoundBgm", "Changed",
      [](TitleSetting_Slider_SoundBgm& s, const Arg& a) { s.Changed(engine::arg_control<engine::Slider>(a)); });
  // Works like the music slider, but the handler also restarts a sample sound on each change.
  bind<TitleSetting_Slider_SoundSE>(
      "TitleSetting_Slider_SoundSE", "Changed",
      [](TitleSetting_Slider_SoundSE& s, const Arg& a) { s.Changed(engine::arg_control<engine::Slider>(a)); });
  // A switch from picture 1 to picture 2 can notify twice. The call with false stores nothing; the
  // call with true looks for the child toggle that is on and stores the number in its name, here
  // 2.
  bind<TitleSetting_ToggleGroup_BackImage>(
      "TitleSetting_ToggleGroup_BackImage", "ToggleGroup_Changed",
      [](TitleSetting_ToggleGroup_BackImage& s, const Arg& a) { s.ToggleGroup_Changed(engine::arg_bool(a)); });
  // Both values are stored here, since a single toggle going off is a choice of its own, unlike in
  // the group above.
  bind<TitleSetting_Toggle_GamePad>(
      "TitleSetting_Toggle_GamePad", "Changed",
      [](TitleSetting_Toggle_GamePad& s, const Arg& a) { s.Changed(engine::arg_bool(a)); });
}

}  // namespace game
