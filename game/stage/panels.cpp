// The stage's menus and panels. An open panel stops game time so that timed effects and the music
// fade wait; the message panel alone puts back the time scale it found, since it can open over
// another panel.
#include "engine/sys/log.hpp"
#include "engine/sys/system.hpp"
#include "engine/time/time.hpp"
#include "game/stage/game_mgr.hpp"
#include "game/stage/stage_access.hpp"

namespace game {
using stage_detail::com;
using stage_detail::scene_object;

void GameMgr::Button_JumpTitle() {
  // The jump fades the music out in game time, which must be running.
  lo_pausing.close(lo_pausing.current());
  engine::time::set_scale(1);
  com().commonSceneJump("Title");
}

void GameMgr::Button_Items() {
  if (!lo_pausing.open(pu_ItemsPanel)) return;
  set_panel_shown(pu_ItemsPanel, true);
}

void GameMgr::Button_ItemsExit() {
  if (lo_pausing.close(pu_ItemsPanel)) set_panel_shown(pu_ItemsPanel, false);
}

void GameMgr::Button_Setting() {
  if (!lo_pausing.open(pu_SettingPanel)) return;
  set_panel_shown(pu_SettingPanel, true);
}

void GameMgr::Button_SettingExit() {
  if (lo_pausing.close(pu_SettingPanel)) set_panel_shown(pu_SettingPanel, false);
}

void GameMgr::Button_Pause() {
  if (!lo_pausing.open(pu_PausePanel)) return;
  set_panel_shown(pu_PausePanel, true);
}

void GameMgr::Button_PauseExit() {
  if (lo_pausing.close(pu_PausePanel)) set_panel_shown(pu_PausePanel, false);
}

void GameMgr::Button_Explain(float my_world_x, float my_world_y) {
  if (!lo_pausing.open(pu_ExplainPanel)) return;
  // Placed by position, not by its animator: into the middle of the game panel on screen.
  const ComObj& c = com();
  if (pu_ExplainPanel)
    pu_ExplainPanel->set_world_position(
        {c.pu_panel_UI_minx + (c.pu_panel_UI_maxx - c.pu_panel_UI_minx) * 0.5f,
         c.pu_panel_UI_miny + (c.pu_panel_UI_maxy - c.pu_panel_UI_miny) * 0.5f, 0.0f});
  if (engine::Object* main = scene_object("Exp_MainPanel"))
    main->local_position = {my_world_x, my_world_y, 0.0f};
}

void GameMgr::Button_ExplainExit() {
  if (!lo_pausing.close(pu_ExplainPanel)) return;
  if (pu_ExplainPanel) pu_ExplainPanel->set_world_position({0.0f, -3000.0f, 0.0f});
}

void GameMgr::Button_Review() {
  if (!lo_pausing.open(pu_ReviewPanel)) return;
  set_panel_shown(pu_ReviewPanel, true);
}

void GameMgr::Button_ReviewExit() {
  if (lo_pausing.close(pu_ReviewPanel)) set_panel_shown(pu_ReviewPanel, false);
}

void GameMgr::Button_Review_WindowOpen() {
  engine::log::write("Button_Review_WindowOpen  ComObj.singleton.pu_review_url:" +
                     com().pu_review_url);
  // The stage's "Rate" button opens the store page, as the title's does; a player pressing it
  // expects the page, not only a line in the log.
  engine::sys::open_url(com().pu_review_url);
}

void GameMgr::Button_Msg(const std::string& msg) {
  if (pu_Msg_Text) pu_Msg_Text->text = msg;
  pu_timeScale_beforeMsg = engine::time::scale();
  engine::time::set_scale(0);
  set_panel_shown(pu_MsgPanel, true);
}

void GameMgr::Button_MsgExit() {
  set_panel_shown(pu_MsgPanel, false);
  engine::time::set_scale(pu_timeScale_beforeMsg);
}

}  // namespace game
