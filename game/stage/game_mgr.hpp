// The stage manager: binds a stage scene, measures it into the escape state, draws the actions,
// the inventory, the item view and the code-input panel, moves between rooms and opens the
// stage's menus and panels. One per stage scene, reached through `singleton`.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/behaviour.hpp"
#include "game/core/panels.hpp"
#include "game/core/single_instance.hpp"
#include "engine/ui/graphic.hpp"

namespace game {

// The preference that keeps which stages have been cleared, one bit per stage (bit n: stage n), for
// the title's marks. "GmLev" cannot tell them: it counts clears in order and never the last stage.
inline constexpr const char* kClearedStagesKey = "GmCleared";
// Bit `stage` of the stored clears; stages past the int's bits are never marked.
inline constexpr int kClearedStageBits = 31;
inline bool cleared_bit(int bits, int stage) {
  return stage >= 0 && stage < kClearedStageBits && ((bits >> stage) & 1) != 0;
}

class GameMgr : public SingleInstance<GameMgr> {
 public:
  static constexpr const char* kInstanceName = "stage manager";

  // Bound at start, in this order (scene objects by name).
  engine::Object* pu_SettingPanel = nullptr;
  engine::Object* pu_PausePanel = nullptr;
  engine::Object* pu_ItemsPanel = nullptr;
  engine::Object* pu_GameoverPanel = nullptr;
  engine::Object* pu_ReviewPanel = nullptr;
  engine::Object* pu_ExplainPanel = nullptr;
  engine::Object* pu_InputPanel = nullptr;
  engine::Object* pu_ItemPanel = nullptr;
  engine::Object* pu_WaitingPanel = nullptr;
  engine::Object* pu_MsgPanel = nullptr;
  engine::Object* pu_My_GameWindowPanel = nullptr;
  engine::Object* pu_My_GWP_roomObject_trns = nullptr;  // "My_GWP_roomObject00", the room sheet
  engine::Object* pu_My_GWP_actObject0_trns = nullptr;  // "My_GWP_actObject0", the action layer
  std::array<engine::Object*, 50> pu_My_ActAreaObject_trns{};
  engine::Object* pu_Input_AreaObject_trns = nullptr;
  std::array<engine::Object*, 50> pu_Input_BtnAreaObject_trns{};
  std::array<std::int8_t, 50> pu_Input_BtnAreaObject_inputno{};
  engine::Object* pu_Item_AreaObject_trns = nullptr;
  std::array<engine::Object*, 7> pu_ItemTbl_ActAreaObject_trns{};
  engine::Object* pu_ItemTbl_Select_trns = nullptr;
  engine::Object* pu_My_GWP_Arrow0_Image = nullptr;
  engine::Object* pu_My_GWP_Arrow1_Image = nullptr;
  engine::Object* pu_My_GWP_Arrow2_Image = nullptr;
  engine::Object* pu_My_GWP_Arrow3_Image = nullptr;
  engine::Text* pu_Msg_Text = nullptr;
  engine::Text* pu_Set_TextVersion = nullptr;

  float pu_timeScale_beforeMsg = 1;
  // The pausing panel that is open (item list, settings, pause, explanation, review, item view,
  // code input); one at a time.
  PausingPanel lo_pausing;

  // Engine hooks.
  void awake() override;
  void start() override;
  void update() override;
  void on_destroy() override;

  void pu_Esc_Test(engine::Object* obj);

  // Layout capture.
  void pu_esc_init_fromObjects_escvs(std::int8_t game_no);
  void pu_esc_init_fromObjects_itemtblvs();

  // Rooms and arrows.
  void pu_Esc_RoomMove(std::int8_t my_roomNo);
  void pu_Esc_ArrowCtrl(std::int8_t my_direct);
  void pu_Esc_RoomArrow(std::int8_t my_roomNo);
  void pu_Esc_ZoomArrow();
  void pu_Esc_ActionTmpReset();

  // Action rendering.
  void pu_Esc_ActionReView(std::int8_t my_actNo, int my_setclick);
  void pu_Esc_ActionReView_All(int my_setclick);

  // Menus and panels.
  void Button_JumpTitle();
  void Button_Items();
  void Button_ItemsExit();
  void Button_Setting();
  void Button_SettingExit();
  void Button_Pause();
  void Button_PauseExit();
  void Button_Explain(float my_world_x, float my_world_y);
  void Button_ExplainExit();
  void Button_Review();
  void Button_ReviewExit();
  void Button_Review_WindowOpen();
  void Button_Msg(const std::string& msg);
  void Button_MsgExit();

  // Inventory bar, selection and item view.
  void pu_Esc_ItemtblViewSet(std::int8_t my_itemtbl_no);
  void pu_Esc_ItemtblViewSet_All();
  void pu_Esc_Itemtbl_Select(std::int8_t my_itemtbl_no);
  void pu_Esc_Itemtbl_UnSelect();
  void pu_Esc_ItemReView(std::int8_t my_item_no);
  void Button_ItemPanelShow(std::int8_t my_item_no);
  void Button_ItemExit();
  void Button_AboutItem();

  // Code-input panel.
  void Button_InputPanelShow(std::int8_t my_input_no);
  void pu_Esc_InputButtonReViewByInputNo(std::int8_t my_inputNo);
  void pu_Esc_InputButtonReView(engine::Object* rt, std::int8_t my_inputNo, std::int8_t my_clickNo);
  void Button_InputExit();
  // A wrong code: the panel's body shakes briefly (the entered faces stay as they are).
  void pu_Esc_InputPanelShake();

 private:
  // Once the stage-clear panel shows, the clear is kept under kClearedStagesKey.
  void lo_record_clear();
  bool clear_recorded_ = false;
};

// The stage manager; throws when the scene has none.
inline GameMgr& game_mgr() { return GameMgr::instance(); }

}  // namespace game
