// The stage manager's life: the single-instance rule, the start sequence that binds the scene and
// draws the first room, the per-frame canvas check, and the diagnostic hook.
#include "game/stage/game_mgr.hpp"

#include <exception>
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/sys/dump.hpp"
#include "engine/sys/log.hpp"
#include "engine/sys/system.hpp"
#include "engine/time/time.hpp"
#include "game/core/com_obj.hpp"
#include "game/rules/stages.hpp"
#include "game/stage/stage_access.hpp"

namespace game {
using stage_detail::scene_object;

namespace {

// Binding by name. A missing object is a broken scene: say so once and keep the field empty; the
// operations that need it then leave it alone instead of crashing the stage.
engine::Object* bind_object(const std::string& name) {
  engine::Object* o = scene_object(name);
  if (!o) engine::log::write("GameMgr: scene object \"" + name + "\" is missing");
  return o;
}

engine::Text* bind_text(const std::string& name) {
  engine::Object* o = bind_object(name);
  if (!o) return nullptr;
  auto* t = o->get<engine::Text>();
  if (!t) engine::log::write("GameMgr: scene object \"" + name + "\" has no text");
  return t;
}

std::string two_digits(int k) { return (k < 10 ? "0" : "") + std::to_string(k); }

nlohmann::json object_names(const engine::Object* const* first, std::size_t n, bool window) {
  nlohmann::json a = nlohmann::json::array();
  for (std::size_t i = 0; i < n; ++i) {
    const engine::Object* o = first[i];
    if (o && window) o = o->parent();
    a.push_back(o ? nlohmann::json(o->name()) : nlohmann::json());
  }
  return a;
}

}  // namespace

void GameMgr::awake() {
  // The manager already running this scene stays bound; the newcomer removes itself.
  if (!take_charge()) return;
  // What the common object's inventory operations draw, in whichever stage scene runs then.
  ComObj::stage_calls = {
      [](const std::string& msg) {
        if (singleton) singleton->Button_Msg(msg);
      },
      [](std::int8_t slot) {
        if (singleton) singleton->pu_Esc_ItemtblViewSet(slot);
      },
      [] {
        if (singleton) singleton->pu_Esc_ItemtblViewSet_All();
      },
  };
  // A scene starts with no panel open, so with time running: a panel opened in the last frames of
  // the scene before (during the jump's fade; found by the monkey) must not leave it stopped here.
  engine::time::set_scale(1);
}

void GameMgr::on_destroy() {
  if (give_up_charge()) engine::dump::remove_provider("GameMgr");
}

void GameMgr::start() {
  if (!in_charge()) return;
  // The dump names the bindings even of a stage that could not start: the engine's guard logs
  // what the binding below throws, and the frame goes on.
  engine::dump::add_provider("GameMgr", [this] {
    return nlohmann::json{
        {"pu_timeScale_beforeMsg", pu_timeScale_beforeMsg},
        {"pu_Input_BtnAreaObject_inputno", pu_Input_BtnAreaObject_inputno},
        {"pu_Input_BtnAreaObject_trns", object_names(pu_Input_BtnAreaObject_trns.data(), 50, true)},
        {"pu_My_ActAreaObject_trns", object_names(pu_My_ActAreaObject_trns.data(), 50, true)},
    };
  });
  ComObj& c = com_obj();
  c.pu_canv = engine::find("MainCanvas");
  c.pu_panel = engine::find("MyPanel");
  c.lc_canvas_seize_check();

  pu_SettingPanel = bind_object("SettingPanel");
  pu_PausePanel = bind_object("PausePanel");
  pu_ItemsPanel = bind_object("ItemsPanel");
  pu_GameoverPanel = bind_object("GameoverPanel");
  pu_ReviewPanel = bind_object("ReviewPanel");
  pu_ExplainPanel = bind_object("ExplainPanel");
  pu_InputPanel = bind_object("InputPanel");
  pu_ItemPanel = bind_object("ItemPanel");
  pu_WaitingPanel = bind_object("WaitingPanel");
  pu_MsgPanel = bind_object("MsgPanel");
  pu_My_GameWindowPanel = bind_object("My_GameWindowPanel");
  pu_My_GWP_roomObject_trns = bind_object("My_GWP_roomObject00");
  pu_My_GWP_actObject0_trns = bind_object("My_GWP_actObject0");
  pu_My_ActAreaObject_trns.fill(nullptr);
  pu_Input_AreaObject_trns = bind_object("Input_AreaObject");
  pu_Input_BtnAreaObject_trns.fill(nullptr);
  pu_Input_BtnAreaObject_inputno.fill(0);
  pu_Item_AreaObject_trns = bind_object("Item_AreaObject");
  for (int k = 0; k < 7; ++k) {
    const std::string window = "ItemTbl" + two_digits(k) + "_Mask";
    engine::Object* w = bind_object(window);
    engine::Object* sheet = w ? w->find_child("ItemTbl_AreaObject") : nullptr;
    if (w && !sheet) engine::log::write("GameMgr: \"" + window + "\" has no ItemTbl_AreaObject");
    pu_ItemTbl_ActAreaObject_trns[static_cast<std::size_t>(k)] = sheet;
  }
  pu_ItemTbl_Select_trns = bind_object("ItemTbl_Select_Image");
  pu_My_GWP_Arrow0_Image = bind_object("My_GWP_Arrow0_Image");
  pu_My_GWP_Arrow1_Image = bind_object("My_GWP_Arrow1_Image");
  pu_My_GWP_Arrow2_Image = bind_object("My_GWP_Arrow2_Image");
  pu_My_GWP_Arrow3_Image = bind_object("My_GWP_Arrow3_Image");
  pu_Msg_Text = bind_text("Msg_Text");
  pu_Set_TextVersion = bind_text("Set_Text_Version");

  if (pu_Set_TextVersion) pu_Set_TextVersion->text = engine::sys::version_text();

  pu_esc_init_fromObjects_escvs(c.pu_comvs.actv_gameNo);
  pu_esc_init_fromObjects_itemtblvs();
  pu_Esc_ItemtblViewSet_All();
  pu_Esc_ActionReView_All(1);
  pu_Esc_RoomMove(c.current_stage().act_roomNo);
}

void GameMgr::update() {
  if (!in_charge() || !ComObj::singleton) return;
  ComObj& c = *ComObj::singleton;
  if (!clear_recorded_ && pu_GameoverPanel) {
    const auto* a = pu_GameoverPanel->get<engine::Animator>();
    if (a && a->get_bool("isShow")) lo_record_clear();
  }
  if (!c.pu_canv) return;
  // Exact comparison on purpose: any change of the canvas size, however small, re-measures.
  if (c.pu_canv->size.x != c.lc_canvas_world_width || c.pu_canv->size.y != c.lc_canvas_world_height)
    c.lc_canvas_seize_check();
}

void GameMgr::lo_record_clear() {
  clear_recorded_ = true;
  ComObj& c = com_obj();
  const int stage = c.pu_comvs.actv_gameNo;
  if (!stage_def(static_cast<std::int8_t>(stage)) || stage >= kClearedStageBits) return;
  const int before = c.LoadInt(kClearedStagesKey, 0);
  const int after = before | (1 << stage);
  if (after != before) c.SaveInt(kClearedStagesKey, after);
}

void GameMgr::pu_Esc_Test(engine::Object* obj) {
  engine::log::write("GameMgr Esc_Test ");
  if (!obj) return;
  engine::log::write("GameMgr Esc_Test this name:" + obj->name());
  engine::Object* parent = obj->parent();
  if (!parent) return;
  engine::log::write("GameMgr Esc_Test parent name:" + parent->name());
  engine::Object* grandparent = parent->parent();
  if (!grandparent) return;
  engine::log::write("GameMgr Esc_Test parent name:" + grandparent->name());
}

}  // namespace game
