// The stage's menus and panels, the inventory bar with its selection frame, the item view and the
// code-input panel, on the stage fixture, with the time-scale rule of each.
#include <gtest/gtest.h>

#include "engine/sys/settings.hpp"
#include "engine/sys/system.hpp"

#include "engine/time/time.hpp"
#include "engine/ui/graphic.hpp"
#include "stage_fixture.hpp"

namespace game::stage_test {
namespace {

using StageMenus = StageTest;

TEST_F(StageMenus, MenuPanelsStopTimeAndTheirExitsRunItAtFullSpeed) {
  const struct {
    void (GameMgr::*open)();
    void (GameMgr::*close)();
    const char* panel;
  } menus[] = {{&GameMgr::Button_Items, &GameMgr::Button_ItemsExit, "ItemsPanel"},
               {&GameMgr::Button_Setting, &GameMgr::Button_SettingExit, "SettingPanel"},
               {&GameMgr::Button_Pause, &GameMgr::Button_PauseExit, "PausePanel"},
               {&GameMgr::Button_Review, &GameMgr::Button_ReviewExit, "ReviewPanel"}};
  for (const auto& m : menus) {
    engine::time::set_scale(0.5f);
    (mgr().*m.open)();
    EXPECT_EQ(engine::time::scale(), 0) << m.panel;
    EXPECT_TRUE(shown(m.panel));
    (mgr().*m.close)();
    EXPECT_FALSE(shown(m.panel));
    EXPECT_EQ(engine::time::scale(), 1) << m.panel;  // not the 0.5 found before
  }
}

// A second tap while a panel slides in once opened another panel under it, and the first close
// set time running with a panel still up. Now the second opens nothing, and time follows what is open.
TEST_F(StageMenus, OnePausingPanelAtATime) {
  const struct {
    void (GameMgr::*open)();
    void (GameMgr::*close)();
    const char* panel;
  } second[] = {{&GameMgr::Button_Items, &GameMgr::Button_ItemsExit, "ItemsPanel"},
                {&GameMgr::Button_Setting, &GameMgr::Button_SettingExit, "SettingPanel"},
                {&GameMgr::Button_Review, &GameMgr::Button_ReviewExit, "ReviewPanel"}};
  for (const auto& m : second) {
    ASSERT_EQ(h.tap("PauseButton"), "");  // the pause panel starts to slide in
    (mgr().*m.open)();                    // a second tap reaches a button under it
    h.frames(20);
    EXPECT_FALSE(shown(m.panel)) << m.panel;
    (mgr().*m.close)();  // its close does not run time either
    EXPECT_EQ(engine::time::scale(), 0) << m.panel;
    mgr().Button_ItemPanelShow(1);
    mgr().Button_InputPanelShow(0);
    EXPECT_FALSE(shown("ItemPanel"));
    EXPECT_FALSE(shown("InputPanel"));
    EXPECT_TRUE(shown("PausePanel"));
    ASSERT_EQ(h.tap("PausePanel/PauseExitButton"), "");
    EXPECT_EQ(engine::time::scale(), 1);
    h.frames(20);
  }
}

// Found by the monkey: a tap that starts a stage can press a button of the new scene before its
// manager has bound the panels; that once stopped time with no panel on screen.
TEST_F(StageMenus, APanelNotBoundStopsNoTime) {
  mgr().pu_ItemsPanel = nullptr;
  mgr().pu_ExplainPanel = nullptr;
  mgr().Button_Items();
  mgr().Button_Explain(0, 0);
  EXPECT_EQ(engine::time::scale(), 1);
  mgr().Button_ItemsExit();
  EXPECT_EQ(engine::time::scale(), 1);
}

TEST_F(StageMenus, MessageOverPauseLeavesTheGamePaused) {
  ASSERT_EQ(h.tap("PauseButton"), "");
  h.frames(20);  // the panel slides in on real time
  ASSERT_EQ(h.tap("MsgTestButton"), "");
  EXPECT_EQ(obj("Msg_Text").get<engine::Text>()->text, "Hello from the fixture");
  EXPECT_EQ(mgr().pu_timeScale_beforeMsg, 0);
  h.frames(20);
  ASSERT_EQ(h.tap("MsgPanel/MsgExitButton"), "");
  EXPECT_FALSE(shown("MsgPanel"));
  EXPECT_EQ(engine::time::scale(), 0);
  EXPECT_TRUE(shown("PausePanel"));
  ASSERT_EQ(h.tap("PausePanel/PauseExitButton"), "");
  EXPECT_EQ(engine::time::scale(), 1);
}

TEST_F(StageMenus, MessageRestoresTheScaleItFound) {
  engine::time::set_scale(0.25f);
  mgr().Button_Msg("Full Item now!!");
  EXPECT_EQ(engine::time::scale(), 0);
  EXPECT_TRUE(shown("MsgPanel"));
  mgr().Button_MsgExit();
  EXPECT_EQ(engine::time::scale(), 0.25f);
}

TEST_F(StageMenus, LeavingFromThePauseSetsTimeRunningFirst) {
  mgr().Button_Pause();
  mgr().Button_JumpTitle();
  EXPECT_EQ(engine::time::scale(), 1);
  EXPECT_EQ(com().jumpTargetName, "Title");
  EXPECT_FLOAT_EQ(com().fadeInOutTimeTemp, 0.1f);
}

TEST_F(StageMenus, ExplanationIsPlacedByPositionOnly) {
  mgr().Button_Explain(10, 20);
  EXPECT_EQ(engine::time::scale(), 0);
  const engine::Vec3 w = obj("ExplainPanel").world_position();
  EXPECT_FLOAT_EQ(w.x, com().pu_panel_UI_centerx);
  EXPECT_FLOAT_EQ(w.y, com().pu_panel_UI_centery);
  EXPECT_TRUE(at(obj("Exp_MainPanel"), 10, 20));
  mgr().Button_ExplainExit();
  EXPECT_EQ(engine::time::scale(), 1);
  EXPECT_FLOAT_EQ(obj("ExplainPanel").world_position().y, -3000);
  EXPECT_FLOAT_EQ(obj("ExplainPanel").world_position().x, 0);
}

TEST_F(StageMenus, ReviewButtonLogsTheLinkAndOpensTheStorePage) {
  ASSERT_EQ(h.tap("ReviewButton"), "");
  h.frames(20);
  ASSERT_EQ(h.tap("ReviewPanel/ReviewOpenButton"), "");
  const auto lines = h.log_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Button_Review_WindowOpen  ComObj.singleton.pu_review_url:" + com().pu_review_url);
  // On a desktop the store's own link cannot be opened: its web page opens, and the log says so.
  const std::string page =
      engine::settings::get(engine::settings::kStoreWebUrl) + engine::settings::get(engine::settings::kStoreId);
  EXPECT_EQ(lines[1],
            "open url: " + com().pu_review_url + " cannot be opened on this system; opening " + page + " instead");
  EXPECT_EQ(h.platform().opened_urls, std::vector<std::string>{page});
}

using StageInventory = StageTest;

// Item n held in slot k with picture state s.
void hold(ComObj& c, int n, int k, int s) {
  c.pu_itemtblvs.at(static_cast<std::size_t>(k)).sts = static_cast<std::int8_t>(n);
  itemsVars& it = c.current_stage().itemsvs.at(static_cast<std::size_t>(n));
  it.sts = static_cast<std::int8_t>(s);
  it.sub_sts = 0;
  it.itemtbl_no = static_cast<std::int8_t>(k);
}

TEST_F(StageInventory, SlotShowsTheItemsColumnAndStateRow) {
  hold(com(), 3, 2, 2);
  mgr().pu_Esc_ItemtblViewSet(2);
  EXPECT_TRUE(at(*mgr().pu_ItemTbl_ActAreaObject_trns[2], 270 - 60 * 3, -90 + 60 * 2));
  // Emptied again: the whole bar redrawn shows nothing there.
  com().pu_itemtblvs[2].sts = as_int8(255);
  mgr().pu_Esc_ItemtblViewSet_All();
  EXPECT_TRUE(at(*mgr().pu_ItemTbl_ActAreaObject_trns[2], 330, -150));
  EXPECT_THROW(mgr().pu_Esc_ItemtblViewSet(2),
               std::out_of_range);  // a slot to draw must hold an item
}

TEST_F(StageInventory, SelectAndUnselect) {
  engine::Object& frame = obj("ItemTbl_Select_Image");
  mgr().pu_Esc_Itemtbl_Select(4);  // empty
  EXPECT_EQ(cv().actv_itemNo, -1);
  EXPECT_TRUE(at(frame, -210, -2000));

  hold(com(), 3, 2, 0);
  hold(com(), 6, 5, 1);
  mgr().pu_Esc_Itemtbl_Select(2);
  EXPECT_EQ(cv().actv_itemNo, 3);
  EXPECT_TRUE(at(frame, -70, 0));
  mgr().pu_Esc_Itemtbl_Select(4);  // empty: stays on slot 2
  EXPECT_EQ(cv().actv_itemNo, 3);
  EXPECT_TRUE(at(frame, -70, 0));
  mgr().pu_Esc_Itemtbl_Select(5);
  EXPECT_EQ(cv().actv_itemNo, 6);
  EXPECT_TRUE(at(frame, 140, 0));
  mgr().pu_Esc_Itemtbl_UnSelect();
  EXPECT_EQ(cv().actv_itemNo, -1);
  EXPECT_TRUE(at(frame, 140, -2000));
}

TEST_F(StageInventory, ItemViewOpensOnHeldItemsAndStopsTime) {
  mgr().Button_ItemPanelShow(5);  // not held
  EXPECT_EQ(cv().actv_zoom_itemNo, -1);
  EXPECT_EQ(engine::time::scale(), 1);
  EXPECT_FALSE(shown("ItemPanel"));

  hold(com(), 3, 1, 1);
  mgr().Button_ItemPanelShow(3);
  EXPECT_EQ(cv().actv_zoom_itemNo, 3);
  EXPECT_EQ(engine::time::scale(), 0);
  EXPECT_TRUE(shown("ItemPanel"));
  EXPECT_TRUE(at(obj("Item_AreaObject"), 900 - 200 * 3, -300 + 200 * 1));

  // A raised picture state shows in the view and in the slot alike.
  st().itemsvs[3].sts = 3;
  mgr().pu_Esc_ItemReView(3);
  EXPECT_TRUE(at(obj("Item_AreaObject"), 900 - 200 * 3, -300 + 200 * 3));
  EXPECT_TRUE(at(*mgr().pu_ItemTbl_ActAreaObject_trns[1], 270 - 60 * 3, -90 + 60 * 3));

  mgr().Button_ItemPanelShow(5);  // not held: the view stays on item 3
  EXPECT_EQ(cv().actv_zoom_itemNo, 3);

  mgr().Button_ItemExit();
  EXPECT_EQ(cv().actv_zoom_itemNo, -1);
  EXPECT_FALSE(shown("ItemPanel"));
  EXPECT_EQ(engine::time::scale(), 1);
}

TEST_F(StageInventory, AboutItemShowsTheSelectedItem) {
  ASSERT_EQ(h.tap("AboutItemButton"), "");
  EXPECT_FALSE(shown("ItemPanel"));
  EXPECT_EQ(engine::time::scale(), 1);

  hold(com(), 7, 0, 2);
  mgr().pu_Esc_Itemtbl_Select(0);
  ASSERT_EQ(h.tap("AboutItemButton"), "");
  EXPECT_TRUE(shown("ItemPanel"));
  EXPECT_EQ(cv().actv_zoom_itemNo, 7);
  EXPECT_EQ(engine::time::scale(), 0);
  h.frames(20);
  ASSERT_EQ(h.tap("ItemPanel/ItemExitButton"), "");
  EXPECT_EQ(engine::time::scale(), 1);
}

using StageCodePanel = StageTest;

TEST_F(StageCodePanel, OpensOnTheInputsChipWithEveryButtonAtZero) {
  // Input 0 left half-entered.
  mgr().Button_InputPanelShow(0);
  cv().inputButton = {4, 7, 2, 0, 0, 0, 0, 0, 0, 9};
  mgr().pu_Esc_InputButtonReViewByInputNo(0);
  EXPECT_TRUE(at(*mgr().pu_Input_BtnAreaObject_trns[1], 120 - 60 * 2, -30 + 60));  // 7: column 2, row 1
  mgr().Button_InputExit();
  EXPECT_EQ(cv().inputButton[1], 7);  // kept until the next opening

  ASSERT_EQ(h.tap("InputTestButton"), "");  // bound with input 1
  EXPECT_EQ(cv().actv_inputNo, 1);
  EXPECT_EQ(cv().inputButton, (std::array<std::int8_t, 10>{}));
  EXPECT_EQ(engine::time::scale(), 0);
  EXPECT_TRUE(shown("InputPanel"));
  EXPECT_TRUE(at(obj("Input_AreaObject"), 200 - 400, -150));  // column 1, row 0
  for (std::size_t k = 3; k < 6; ++k) EXPECT_TRUE(at(*mgr().pu_Input_BtnAreaObject_trns[k], 50, -25));
  h.frames(20);
  ASSERT_EQ(h.tap("Input_Btn_01_02_Mask/Input_BtnAreaObject/Input_Btn_RI"), "");  // shown, tappable

  // Input 3 has no buttons here; its chip is column 1, row 1.
  mgr().Button_InputPanelShow(3);
  EXPECT_TRUE(at(obj("Input_AreaObject"), 200 - 400, -150 + 300));
}

TEST_F(StageCodePanel, ButtonFacesFollowTheirOwnInputsSheet) {
  mgr().Button_InputPanelShow(1);
  cv().inputButton[0] = 4;  // 3 columns: column 1, row 1
  cv().inputButton[2] = 5;  // column 2, row 1
  mgr().pu_Esc_InputButtonReViewByInputNo(1);
  EXPECT_TRUE(at(*mgr().pu_Input_BtnAreaObject_trns[3], 50 - 50, -25 + 50));
  EXPECT_TRUE(at(*mgr().pu_Input_BtnAreaObject_trns[4], 50, -25));
  EXPECT_TRUE(at(*mgr().pu_Input_BtnAreaObject_trns[5], 50 - 100, -25 + 50));
  EXPECT_TRUE(at(*mgr().pu_Input_BtnAreaObject_trns[0], 120, -30));  // input 0's untouched
}

TEST_F(StageCodePanel, AWindowWithoutAButtonNumberEndsTheRedraw) {
  mgr().pu_Input_BtnAreaObject_trns[1]->parent()->set_name("Input_Btn_00_x1_Mask");
  cv().inputButton[0] = 1;
  cv().inputButton[2] = 1;
  mgr().pu_Esc_InputButtonReViewByInputNo(0);
  EXPECT_TRUE(at(*mgr().pu_Input_BtnAreaObject_trns[0], 120 - 60, -30));
  EXPECT_TRUE(at(*mgr().pu_Input_BtnAreaObject_trns[2], 120, -30));
}

TEST_F(StageCodePanel, ASolvedInputDoesNotOpen) {
  mgr().Button_InputPanelShow(1);
  mgr().Button_InputExit();
  cv().inputButton[0] = 3;
  st().inputsvs[0].sts = as_int8(255);
  engine::time::set_scale(0.5f);
  mgr().Button_InputPanelShow(0);
  EXPECT_EQ(cv().actv_inputNo, -1);
  EXPECT_EQ(engine::time::scale(), 0.5f);
  EXPECT_FALSE(shown("InputPanel"));
  EXPECT_EQ(cv().inputButton[0], 3);
  EXPECT_TRUE(at(obj("Input_AreaObject"), 200 - 400, -150));  // still where input 1 left it
}

TEST_F(StageCodePanel, ClosingRunsTimeAtFullSpeed) {
  engine::time::set_scale(0);
  mgr().Button_InputPanelShow(0);
  h.frames(20);
  ASSERT_EQ(h.tap("InputPanel/InputExitButton"), "");
  EXPECT_EQ(cv().actv_inputNo, -1);
  EXPECT_FALSE(shown("InputPanel"));
  EXPECT_EQ(engine::time::scale(), 1);
}

}  // namespace
}  // namespace game::stage_test
