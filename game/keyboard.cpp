#include "game/keyboard.hpp"

#include <exception>
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/sys/log.hpp"
#include "engine/ui/keys.hpp"
#include "game/core/com_obj.hpp"
#include "game/stage/game_mgr.hpp"
#include "game/title/title_mgr.hpp"

namespace game {
namespace {

using engine::ui::Key;
using engine::ui::KeyPress;

bool shown(const engine::Object* panel) {
  const auto* a = panel ? panel->get<engine::Animator>() : nullptr;
  return a && a->get_bool("isShow");
}

bool is_back(const KeyPress& k) { return k.key == Key::kEscape || k.key == Key::kBack; }

bool asking(const engine::Object* msg_panel, const engine::Text* msg_text, const char* question) {
  return shown(msg_panel) && msg_text && msg_text->text == question;
}

// The way back from a zoom view or a close-up room (direction 1), when the room has one.
bool has_way_back(ComObj& c) {
  if (c.pu_comvs.actv_zoomNo >= 0) return true;
  pu_EscVars& st = c.current_stage();
  return st.roomsvs.at(static_cast<std::size_t>(st.act_roomNo)).arrow.at(1) >= 0;
}

// A wall to turn to: only from one of the walls, never out of a zoom view.
bool can_turn(ComObj& c, int direction) {
  if (c.pu_comvs.actv_zoomNo >= 0) return false;
  pu_EscVars& st = c.current_stage();
  return st.roomsvs.at(static_cast<std::size_t>(st.act_roomNo)).arrow.at(static_cast<std::size_t>(direction)) >= 0;
}

bool stage_key(GameMgr& g, const KeyPress& k) {
  if (shown(g.pu_MsgPanel)) {
    // A message lies over everything: Esc, Back or Enter dismisses it, other keys wait.
    if (is_back(k) || k.key == Key::kReturn || k.key == Key::kSpace) g.Button_MsgExit();
    return true;
  }
  if (const engine::Object* open = g.lo_pausing.current()) {
    if (!is_back(k)) return false;
    if (open == g.pu_ItemsPanel)
      g.Button_ItemsExit();
    else if (open == g.pu_SettingPanel)
      g.Button_SettingExit();
    else if (open == g.pu_PausePanel)
      g.Button_PauseExit();
    else if (open == g.pu_ExplainPanel)
      g.Button_ExplainExit();
    else if (open == g.pu_ReviewPanel)
      g.Button_ReviewExit();
    else if (open == g.pu_ItemPanel)
      g.Button_ItemExit();
    else if (open == g.pu_InputPanel)
      g.Button_InputExit();
    return true;
  }
  // The stage is cleared: its panel offers the way on, and no key plays on under it.
  if (shown(g.pu_GameoverPanel) || !ComObj::singleton) return false;
  ComObj& c = *ComObj::singleton;
  switch (k.key) {
    case Key::kEscape:
    case Key::kBack:
      if (has_way_back(c))
        g.pu_Esc_ArrowCtrl(1);
      else
        g.Button_Pause();
      return true;
    case Key::kDown:
    case Key::kBackspace:
      if (has_way_back(c)) g.pu_Esc_ArrowCtrl(1);
      return true;
    case Key::kLeft:
      if (can_turn(c, 2)) g.pu_Esc_ArrowCtrl(2);
      return true;
    case Key::kRight:
      if (can_turn(c, 3)) g.pu_Esc_ArrowCtrl(3);
      return true;
    default: return false;
  }
}

bool title_key(TitleMgr& t, const KeyPress& k) {
  if (shown(t.pu_MsgPanel)) {
    if (is_back(k) && asking(t.pu_MsgPanel, t.pu_Msg_Text, kQuitQuestion))
      engine::ui::request_quit();
    else if (is_back(k) || k.key == Key::kReturn || k.key == Key::kSpace)
      t.Button_MsgExit();
    return true;
  }
  if (!is_back(k)) return false;
  if (const engine::Object* open = t.lo_pausing.current()) {
    if (open == t.pu_SettingPanel)
      t.Button_SettingExit();
    else if (open == t.pu_ManualPanel)
      t.Button_ManualExit();
    else if (open == t.pu_AboutUsPanel)
      t.Button_AboutUsExit();
    else if (open == t.pu_RankingPanel)
      t.Button_RankingExit();
    return true;
  }
  if (!t.pu_MsgPanel)
    engine::ui::request_quit();  // nowhere to ask
  else
    t.Button_Msg(kQuitQuestion);
  return true;
}

// Like a tap, a key whose operation fails (a broken scene) ends there with a log line.
template <typename F>
bool guarded(const char* what, F&& f) {
  try {
    return f();
  } catch (const std::exception& e) {
    engine::log::write(std::string("keyboard: ") + what + " failed: " + e.what());
    return true;
  }
}

bool on_key(const KeyPress& k) {
  return guarded("a key", [&] {
    if (GameMgr::singleton) return stage_key(*GameMgr::singleton, k);
    if (TitleMgr::singleton) return title_key(*TitleMgr::singleton, k);
    return false;
  });
}

bool on_close() {
  return guarded("closing the window", [] {
    GameMgr* g = GameMgr::singleton;
    if (!g || !g->pu_MsgPanel || shown(g->pu_GameoverPanel)) return true;  // nothing to lose
    if (asking(g->pu_MsgPanel, g->pu_Msg_Text, kCloseQuestion)) return true;
    g->Button_Msg(kCloseQuestion);
    return false;
  });
}

}  // namespace

void install_keyboard() {
  engine::ui::set_key_handler(on_key);
  engine::ui::set_close_handler(on_close);
}

}  // namespace game
