// The title manager: binds the title scene, reads the stored progress, launches the three stages
// through the music fade, and opens and closes the title's panels. One per title scene, reached
// through `singleton`; the contact step of the common object writes into its About form.
#pragma once
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "game/core/pausing_panel.hpp"
#include "game/core/single_instance.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"

namespace game {

class TitleMgr : public SingleInstance<TitleMgr> {
 public:
  static constexpr const char* kInstanceName = "title manager";

  // Bound at start by object name (nullptr when the scene lacks the object).
  engine::Object* pu_SettingPanel = nullptr;
  engine::Object* pu_ManualPanel = nullptr;
  engine::Object* pu_RankingPanel = nullptr;
  engine::Object* pu_AboutUsPanel = nullptr;
  engine::Object* pu_WaitingPanel = nullptr;
  engine::Object* pu_MsgPanel = nullptr;
  std::vector<engine::Button*> pu_My_StartButtons;  // by stage number, nullptr where the title has none
  engine::Text* pu_Set_TextVersion = nullptr;
  engine::InputField* pu_Abo_InputFieldContactMail = nullptr;
  engine::InputField* pu_Abo_InputFieldContactMsg = nullptr;
  engine::Text* pu_Abo_TextContact = nullptr;
  engine::Text* pu_Abo_TextVersion = nullptr;
  engine::Text* pu_Msg_Text = nullptr;

  float pu_timeScale_beforeMsg = 1;
  // The pausing panel that is open (settings, manual, ranking, about); one at a time.
  PausingPanel lo_pausing;

  // Engine hooks.
  void awake() override;
  void start() override;
  void update() override;
  void on_destroy() override;

  // Stage launch.
  void Button_Gama00();
  void Button_Gama01();
  void Button_Gama02();
  void my_Button_Games_Rtn(const std::string& stageName);
  // Launches the stage of that row of the stage table (what the start buttons bind to).
  void lo_launch(int gameNo);
  void StartButtons_Set();

  // Panels.
  void Button_Setting();
  void Button_SettingExit();
  void Button_Manual();
  void Button_ManualExit();
  void Button_Ranking();
  void Button_RankingExit();
  void Button_AboutUs();
  void Button_AboutUsExit();
  void Button_AboutUs_MsgSend();
  void Button_Review_WindowOpen();
  void Button_PolycyUrlOpen();
  void Button_Msg(const std::string& msg);
  void Button_MsgExit();

 private:
  // Shows the "Cleared" mark of each stage button whose stage has been cleared.
  void lo_mark_cleared();
};

}  // namespace game
