// The stage's menus and panels. An open panel stops game time so that timed effects and the music
// fade wait; the message panel alone puts back the time scale it found, since it can open over
// another panel.
#include "engine/sys/log.hpp"
#include "engine/sys/system.hpp"
#include "engine/time/time.hpp"
#include "game/core/com_obj.hpp"
#include "game/core/panels.hpp"
#include "game/stage/game_mgr.hpp"
#include "game/stage/stage_access.hpp"

namespace game {
using stage_detail::scene_object;

void GameMgr::Button_JumpTitle() {
  // The jump fades the music out in game time, which must be running.
  lo_pausing.close(lo_pausing.current());
  engine::time::set_scale(1);
  com_obj().commonSceneJump("Title");
}

void GameMgr::Button_Items() { open_pausing_panel(lo_pausing, pu_ItemsPanel); }

void GameMgr::Button_ItemsExit() { close_pausing_panel(lo_pausing, pu_ItemsPanel); }

void GameMgr::Button_Setting() { open_pausing_panel(lo_pausing, pu_SettingPanel); }

void GameMgr::Button_SettingExit() { close_pausing_panel(lo_pausing, pu_SettingPanel); }

void GameMgr::Button_Pause() { open_pausing_panel(lo_pausing, pu_PausePanel); }

void GameMgr::Button_PauseExit() { close_pausing_panel(lo_pausing, pu_PausePanel); }

void GameMgr::Button_Explain(float my_world_x, float my_world_y) {
  if (!lo_pausing.open(pu_ExplainPanel)) return;
  // Placed by position, not by its animator: into the middle of the game panel on screen.
  const ComObj& c = com_obj();
  if (pu_ExplainPanel)
    pu_ExplainPanel->set_world_position({c.pu_panel_UI_minx + (c.pu_panel_UI_maxx - c.pu_panel_UI_minx) * 0.5f,
                                         c.pu_panel_UI_miny + (c.pu_panel_UI_maxy - c.pu_panel_UI_miny) * 0.5f, 0.0f});
  if (engine::Object* main = scene_object("Exp_MainPanel")) main->local_position = {my_world_x, my_world_y, 0.0f};
}

void GameMgr::Button_ExplainExit() {
  if (!lo_pausing.close(pu_ExplainPanel)) return;
  if (pu_ExplainPanel) pu_ExplainPanel->set_world_position({0.0f, -3000.0f, 0.0f});
}

void GameMgr::Button_Review() { open_pausing_panel(lo_pausing, pu_ReviewPanel); }

void GameMgr::Button_ReviewExit() { close_pausing_panel(lo_pausing, pu_ReviewPanel); }

void GameMgr::Button_Review_WindowOpen() {
  engine::log::write("Button_Review_WindowOpen  ComObj.singleton.pu_review_url:" + com_obj().pu_review_url);
  // The stage's "Rate" button opens the store page, as the title's does; a player pressing it
  // expects the page, not only a line in the log.
  engine::sys::open_url(com_obj().pu_review_url);
}

void GameMgr::Button_Msg(const std::string& msg) {
  show_message(pu_MsgPanel, pu_Msg_Text, pu_timeScale_beforeMsg, msg);
}

void GameMgr::Button_MsgExit() { close_message(pu_MsgPanel, pu_timeScale_beforeMsg); }

}  // namespace game
