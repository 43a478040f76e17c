// The title manager: bindings, the start sequence, the stage launch and the title's panels.
#include "game/title/title_mgr.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/sys/settings.hpp"
#include "engine/sys/system.hpp"
#include "engine/time/time.hpp"
#include "game/core/com_obj.hpp"
#include "game/core/panels.hpp"
#include "game/core/scene_lookup.hpp"
#include "game/rules/stages.hpp"
#include "game/stage/game_mgr.hpp"

namespace game {

void TitleMgr::awake() {
  if (!take_charge()) return;
  // The About form that the common object's contact step reports into.
  ComObj::contact_form = [] {
    if (!singleton) return ContactForm{};
    return ContactForm{singleton->pu_Abo_TextContact, singleton->pu_Abo_InputFieldContactMail,
                       singleton->pu_Abo_InputFieldContactMsg, singleton->pu_WaitingPanel};
  };
  // A scene starts with no panel open, so with time running (see GameMgr::awake).
  engine::time::set_scale(1);
}

void TitleMgr::on_destroy() { give_up_charge(); }

void TitleMgr::start() {
  if (!in_charge()) return;
  pu_SettingPanel = engine::find("SettingPanel");
  pu_ManualPanel = engine::find("ManualPanel");
  pu_RankingPanel = engine::find("RankingPanel");
  pu_AboutUsPanel = engine::find("AboutUsPanel");
  pu_WaitingPanel = engine::find("WaitingPanel");
  pu_MsgPanel = engine::find("MsgPanel");
  pu_My_StartButtons.clear();
  for (std::size_t n = 0; n < stages().size(); ++n)
    pu_My_StartButtons.push_back(component_named<engine::Button>(("StartButton" + stage_digits(n)).c_str()));
  pu_Set_TextVersion = component_named<engine::Text>("Set_Text_Version");
  pu_Abo_InputFieldContactMail = component_named<engine::InputField>("Abo_InputField_ContactMail");
  pu_Abo_InputFieldContactMsg = component_named<engine::InputField>("Abo_InputField_ContactMsg");
  pu_Abo_TextContact = component_named<engine::Text>("Abo_Text_Contact");
  pu_Abo_TextVersion = component_named<engine::Text>("Abo_Text_Version");
  pu_Msg_Text = component_named<engine::Text>("Msg_Text");

  if (ComObj* com = ComObj::singleton) {
    com->pu_canv = engine::find("MainCanvas");
    com->pu_panel = engine::find("MyPanel");
    com->lc_canvas_seize_check();
    com->pu_mygmlev = com->LoadInt("GmLev", 0);
  }
  StartButtons_Set();
  lo_mark_cleared();
  const std::string version = engine::sys::version_text();
  if (pu_Set_TextVersion) pu_Set_TextVersion->text = version;
  if (pu_Abo_TextVersion) pu_Abo_TextVersion->text = version;
}

void TitleMgr::update() {
  if (!in_charge()) return;
  ComObj* com = ComObj::singleton;
  if (!com || !com->pu_canv) return;
  // Exact comparison on purpose: any change of the window's shape re-measures.
  if (com->pu_canv->size.x != com->lc_canvas_world_width || com->pu_canv->size.y != com->lc_canvas_world_height)
    com->lc_canvas_seize_check();
}

void TitleMgr::lo_launch(int gameNo) {
  const StageDef* def = stage_def(static_cast<std::int8_t>(gameNo));
  if (!def) return;
  // A start button reached while a panel slides in over it (found by the monkey) would carry the
  // panel's stopped time into the stage, where no panel is open to run it again: it is ignored.
  if (lo_pausing.current()) return;
  // The old stage manager went with its scene; the next stage scene brings its own.
  GameMgr::singleton = nullptr;
  if (ComObj::singleton) ComObj::singleton->pu_comvs.actv_gameNo = static_cast<std::int8_t>(gameNo);
  my_Button_Games_Rtn(def->scene);
}

void TitleMgr::Button_Gama00() { lo_launch(0); }
void TitleMgr::Button_Gama01() { lo_launch(1); }
void TitleMgr::Button_Gama02() { lo_launch(2); }

void TitleMgr::my_Button_Games_Rtn(const std::string& stageName) {
  if (ComObj::singleton) ComObj::singleton->commonSceneJump(stageName);
}

void TitleMgr::StartButtons_Set() {
  // Every stage is playable whatever the stored progress says.
  for (engine::Button* b : pu_My_StartButtons)
    if (b) b->set_interactable(true);
}

void TitleMgr::lo_mark_cleared() {
  ComObj* com = ComObj::singleton;
  if (!com) return;
  // "GmLev" n says the first n stages were cleared in order; the stored bits add any stage cleared
  // out of that order, and the last one, which "GmLev" never counts.
  const int bits = com->LoadInt(kClearedStagesKey, 0);
  for (std::size_t n = 0; n < pu_My_StartButtons.size(); ++n) {
    engine::Button* b = pu_My_StartButtons[n];
    const int k = static_cast<int>(n);
    engine::Object* mark = b ? b->object().find_child("Cleared") : nullptr;
    if (mark) mark->set_active(cleared_bit(bits, k) || com->pu_mygmlev > k);
  }
}

void TitleMgr::Button_Setting() { open_pausing_panel(lo_pausing, pu_SettingPanel); }

void TitleMgr::Button_SettingExit() { close_pausing_panel(lo_pausing, pu_SettingPanel); }

void TitleMgr::Button_Manual() { open_pausing_panel(lo_pausing, pu_ManualPanel); }

void TitleMgr::Button_ManualExit() { close_pausing_panel(lo_pausing, pu_ManualPanel); }

// The ranking panel has no content yet and nothing here opens it.
void TitleMgr::Button_Ranking() {}

void TitleMgr::Button_RankingExit() {
  // Nothing opens the ranking panel, so its exit closes it and runs time again unless another
  // pausing panel is up.
  if (lo_pausing.current()) return;
  set_panel_shown(pu_RankingPanel, false);
  engine::time::set_scale(1);
}

void TitleMgr::Button_AboutUs() { open_pausing_panel(lo_pausing, pu_AboutUsPanel); }

void TitleMgr::Button_AboutUsExit() { close_pausing_panel(lo_pausing, pu_AboutUsPanel); }

void TitleMgr::Button_AboutUs_MsgSend() {
  const bool mail_empty = !pu_Abo_InputFieldContactMail || pu_Abo_InputFieldContactMail->text().empty();
  const bool msg_empty = !pu_Abo_InputFieldContactMsg || pu_Abo_InputFieldContactMsg->text().empty();
  if (mail_empty || msg_empty) {
    if (pu_Abo_TextContact) pu_Abo_TextContact->text = "Input MailAddr. & Msg.";
    return;
  }
  // Only arms the wait; the common object's frame update starts the request (one at a time).
  ComObj* com = ComObj::singleton;
  if (com && com->pu_waitTimeCount_inst13 <= 0) com->pu_waitTimeCount_inst13 = com->pu_waitTimeCount_org;
}

void TitleMgr::Button_Review_WindowOpen() {
  if (ComObj::singleton) engine::sys::open_url(ComObj::singleton->pu_review_url);
}

void TitleMgr::Button_PolycyUrlOpen() {
  engine::sys::open_url(engine::settings::get(engine::settings::kWebBaseUrl) + "/privacypolicy.html");
}

void TitleMgr::Button_Msg(const std::string& msg) {
  show_message(pu_MsgPanel, pu_Msg_Text, pu_timeScale_beforeMsg, msg);
}

void TitleMgr::Button_MsgExit() { close_message(pu_MsgPanel, pu_timeScale_beforeMsg); }

}  // namespace game
