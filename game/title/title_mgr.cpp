// The title manager: bindings, the start sequence, the stage launch and the title's panels.
#include "game/title/title_mgr.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/sys/settings.hpp"
#include "engine/sys/system.hpp"
#include "engine/time/time.hpp"
#include "game/core/com_obj.hpp"
#include "game/stage/game_mgr.hpp"

namespace game {

TitleMgr* TitleMgr::singleton = nullptr;

namespace {

template <class T>
T* bound(const char* name) {
  engine::Object* o = engine::find(name);
  return o ? o->get<T>() : nullptr;
}

}  // namespace

void show_title_panel(engine::Object* panel, bool shown) {
  if (!panel) return;
  if (auto* a = panel->get<engine::Animator>()) a->set_bool("isShow", shown);
}

void TitleMgr::awake() {
  if (singleton && singleton != this) {
    object().destroy();
    return;
  }
  singleton = this;
  // A scene starts with no panel open, so with time running (see GameMgr::awake).
  engine::time::set_scale(1);
}

void TitleMgr::on_destroy() {
  if (singleton == this) singleton = nullptr;
}

void TitleMgr::start() {
  if (singleton != this) return;
  pu_SettingPanel = engine::find("SettingPanel");
  pu_ManualPanel = engine::find("ManualPanel");
  pu_RankingPanel = engine::find("RankingPanel");
  pu_AboutUsPanel = engine::find("AboutUsPanel");
  pu_WaitingPanel = engine::find("WaitingPanel");
  pu_MsgPanel = engine::find("MsgPanel");
  pu_My_StartButton00 = bound<engine::Button>("StartButton00");
  pu_My_StartButton01 = bound<engine::Button>("StartButton01");
  pu_My_StartButton02 = bound<engine::Button>("StartButton02");
  pu_Set_TextVersion = bound<engine::Text>("Set_Text_Version");
  pu_Abo_InputFieldContactMail = bound<engine::InputField>("Abo_InputField_ContactMail");
  pu_Abo_InputFieldContactMsg = bound<engine::InputField>("Abo_InputField_ContactMsg");
  pu_Abo_TextContact = bound<engine::Text>("Abo_Text_Contact");
  pu_Abo_TextVersion = bound<engine::Text>("Abo_Text_Version");
  pu_Msg_Text = bound<engine::Text>("Msg_Text");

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
  if (singleton != this) return;
  ComObj* com = ComObj::singleton;
  if (!com || !com->pu_canv) return;
  // Exact comparison on purpose: any change of the window's shape re-measures.
  if (com->pu_canv->size.x != com->lc_canvas_world_width || com->pu_canv->size.y != com->lc_canvas_world_height)
    com->lc_canvas_seize_check();
}

void TitleMgr::lo_launch(int gameNo, const std::string& stageName) {
  // A start button reached while a panel slides in over it (found by the monkey) would carry the
  // panel's stopped time into the stage, where no panel is open to run it again: it is ignored.
  if (lo_pausing.current()) return;
  // The old stage manager went with its scene; the next stage scene brings its own.
  GameMgr::singleton = nullptr;
  if (ComObj::singleton) ComObj::singleton->pu_comvs.actv_gameNo = static_cast<std::int8_t>(gameNo);
  my_Button_Games_Rtn(stageName);
}

void TitleMgr::Button_Gama00() { lo_launch(0, "Game00"); }
void TitleMgr::Button_Gama01() { lo_launch(1, "Game01"); }
void TitleMgr::Button_Gama02() { lo_launch(2, "Game02"); }

void TitleMgr::my_Button_Games_Rtn(const std::string& stageName) {
  if (ComObj::singleton) ComObj::singleton->commonSceneJump(stageName);
}

void TitleMgr::StartButtons_Set() {
  // Every stage is playable whatever the stored progress says.
  for (engine::Button* b : {pu_My_StartButton00, pu_My_StartButton01, pu_My_StartButton02})
    if (b) b->set_interactable(true);
}

void TitleMgr::lo_mark_cleared() {
  ComObj* com = ComObj::singleton;
  if (!com) return;
  // "GmLev" n says the first n stages were cleared in order; the stored bits add any stage cleared
  // out of that order, and the last one, which "GmLev" never counts.
  const int bits = com->LoadInt(kClearedStagesKey, 0);
  engine::Button* buttons[3] = {pu_My_StartButton00, pu_My_StartButton01, pu_My_StartButton02};
  for (int k = 0; k < 3; ++k) {
    engine::Object* mark = buttons[k] ? buttons[k]->object().find_child("Cleared") : nullptr;
    if (mark) mark->set_active(((bits >> k) & 1) != 0 || com->pu_mygmlev > k);
  }
}

void TitleMgr::Button_Setting() {
  if (!lo_pausing.open(pu_SettingPanel)) return;
  show_title_panel(pu_SettingPanel, true);
}

void TitleMgr::Button_SettingExit() {
  if (lo_pausing.close(pu_SettingPanel)) show_title_panel(pu_SettingPanel, false);
}

void TitleMgr::Button_Manual() {
  if (!lo_pausing.open(pu_ManualPanel)) return;
  show_title_panel(pu_ManualPanel, true);
}

void TitleMgr::Button_ManualExit() {
  if (lo_pausing.close(pu_ManualPanel)) show_title_panel(pu_ManualPanel, false);
}

// The ranking panel has no content yet and nothing here opens it.
void TitleMgr::Button_Ranking() {}

void TitleMgr::Button_RankingExit() {
  // Nothing opens the ranking panel, so its exit closes it and runs time again unless another
  // pausing panel is up.
  if (lo_pausing.current()) return;
  show_title_panel(pu_RankingPanel, false);
  engine::time::set_scale(1);
}

void TitleMgr::Button_AboutUs() {
  if (!lo_pausing.open(pu_AboutUsPanel)) return;
  show_title_panel(pu_AboutUsPanel, true);
}

void TitleMgr::Button_AboutUsExit() {
  if (lo_pausing.close(pu_AboutUsPanel)) show_title_panel(pu_AboutUsPanel, false);
}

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
  if (pu_Msg_Text) pu_Msg_Text->text = msg;
  pu_timeScale_beforeMsg = engine::time::scale();
  engine::time::set_scale(0);
  show_title_panel(pu_MsgPanel, true);
}

void TitleMgr::Button_MsgExit() {
  show_title_panel(pu_MsgPanel, false);
  engine::time::set_scale(pu_timeScale_beforeMsg);
}

}  // namespace game
