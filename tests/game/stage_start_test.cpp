// The stage manager's start: single instance, the scene measured into the state (chip formulas,
// name rules), the reset of every stage, the first room, the per-frame canvas check, the names a
// scene can bind.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/sys/system.hpp"
#include "engine/ui/graphic.hpp"
#include "game/core/name_parse.hpp"
#include "game/rules/stages.hpp"
#include "game/stage/chip_geometry.hpp"
#include "stage_fixture.hpp"

namespace game::stage_test {
namespace {

// One name and the stretch of it to read: `len` characters from `pos`. 999 can mark a refusal
// because no 8-bit number reaches it.
struct ParseCase {
  const char* name;
  std::size_t pos, len;
  int expected;  // 999: no number
};

// A number counts only if the whole stretch is a number. A minus or plus sign may lead, but a
// space, a letter or a name too short for the stretch gives no value, so a misnamed object is
// passed over and not given a wrong index.
TEST(StageNames, NumbersAtFixedPositions) {
  const ParseCase cases[] = {
      {"Act025_Mask", 3, 3, 25},
      {"Act25_Mask", 3, 3, 999},  // one digit short: "25_"
      {"Act7_Mask", 3, 3, 999},
      {"ActABC_Mask", 3, 3, 999},
      {"Act", 3, 3, 999},  // too short
      {"Ac", 3, 3, 999},
      {"Click05_RI", 5, 2, 5},
      {"Click5_RI", 5, 2, 999},
      {"Input_Btn_03_OK_Mask", 13, 2, 999},
      {"Input_Btn_03_01_Mask", 10, 2, 3},
      {"x-128", 1, 4, -128},
      {"x128", 1, 3, 999},
      {"x+12", 1, 3, 12},
      {"x- 1", 1, 3, 999},
      {"x 12", 1, 3, 999},
      {"x-", 1, 1, 999},
      {"x00000000000009", 1, 14, 9},
      {"abc", 1, 0, 999},
  };
  for (const ParseCase& c : cases) {
    // If a number is wrongly refused, value_or(99) supplies a value that no row expects, so the
    // row fails with its name and the loop goes on.
    auto v = parse_int8(c.name, c.pos, c.len);
    if (c.expected == 999)
      EXPECT_FALSE(v) << c.name << " at " << c.pos;
    else
      EXPECT_EQ(v.value_or(99), c.expected) << c.name << " at " << c.pos;
  }
  // The strict variant throws where parse_int8 returns an empty result.
  EXPECT_THROW(require_int8("Act25_Mask", 3, 3), std::invalid_argument);
}

// The count is sheet size over window size, rounded, with an exact half going to the even
// neighbour: 250 / 100 = 2.5 gives 2, while 350 / 100 = 3.5 gives 4. A window of size 0 gives -1
// instead of a division by zero.
TEST(ChipGeometry, ColumnsRoundHalfToEven) {
  const struct {
    float sheet, window;
    int columns;
  } cases[] = {{250, 100, 2}, {350, 100, 4}, {300, 100, 3}, {249, 100, 2}, {251, 100, 3},
               {50, 100, 0},  {150, 100, 2}, {0, 0, -1},    {100, 0, -1}};
  for (const auto& c : cases) EXPECT_EQ(chip_count(c.sheet, c.window), c.columns) << c.sheet << " / " << c.window;
  // Kept in 8 bits like every count of the state.
  EXPECT_EQ(chip_count(25500, 100), -1);
}

TEST(ChipGeometry, WorkedExample) {
  // 3 columns and 2 rows over a 100 x 80 window; chip 4 is column 1, row 1.
  EXPECT_EQ(chip_initial_x(100, 3), 100);
  // The start offset puts chip 0 in the window of a centred sheet: (3 - 1) * 100 / 2 = 100 across
  // and -(2 - 1) * 80 / 2 = -40 down.
  EXPECT_EQ(chip_initial_y(80, 2), -40);
  engine::Object sheet("sheet");
  // Each column moves the sheet one window left and each row one window up, so chip 4 lands at 100
  // - 1 * 100 = 0 and -40 + 1 * 80 = 40.
  place_chip(sheet, 100, -40, 100, 80, chip_column(4, 3), chip_row(4, 3));
  EXPECT_TRUE(at(sheet, 0, 40));
  // Chip 5 of 3 columns: column 2, row 1. Chip -1: column -1, row 0 (truncation).
  EXPECT_EQ(chip_column(5, 3), 2);
  EXPECT_EQ(chip_row(5, 3), 1);
  EXPECT_EQ(chip_column(-1, 10), -1);
  EXPECT_EQ(chip_row(-1, 10), 0);
  // Integer division by zero is undefined in C++, so a column count of 0 has to be caught before
  // dividing.
  EXPECT_THROW(chip_column(1, 0), std::domain_error);
}

using StageStart = StageTest;

// The start offsets follow from the other measurements: three room columns of 400 give (3 - 1) *
// 400 / 2 = 400, and two rows of 300 give -(2 - 1) * 300 / 2 = -150.
TEST_F(StageStart, MeasuresSheetsFromTheScene) {
  const pu_commonVars& c = cv();
  EXPECT_EQ(c.room_width, 400);
  EXPECT_EQ(c.room_height, 300);
  EXPECT_EQ(c.room_chip_Col_Width, 3);
  EXPECT_EQ(c.room_chip_Col_Height, 2);
  EXPECT_EQ(c.room_initial_x, 400);
  EXPECT_EQ(c.room_initial_y, -150);

  // Ten columns and four rows of 200 give 9 * 200 / 2 = 900 and -(3 * 200 / 2) = -300.
  EXPECT_EQ(c.item_width, 200);
  EXPECT_EQ(c.item_chip_Col_Width, 10);
  EXPECT_EQ(c.item_chip_Col_Height, 4);
  EXPECT_EQ(c.item_initial_x, 900);
  EXPECT_EQ(c.item_initial_y, -300);

  // The slots have the same 10 x 4 grid as the item view, so one column and row pair places an
  // item's picture in both.
  EXPECT_EQ(c.itemtbl_width, 60);
  EXPECT_EQ(c.itemtbl_chip_Col_Width, 10);
  EXPECT_EQ(c.itemtbl_chip_Col_Height, 4);
  EXPECT_EQ(c.itemtbl_initial_x, 270);
  EXPECT_EQ(c.itemtbl_initial_y, -90);

  EXPECT_EQ(c.input_width, 400);
  EXPECT_EQ(c.input_chip_Col_Width, 2);
  EXPECT_EQ(c.input_chip_Col_Height, 2);
  EXPECT_EQ(c.input_initial_x, 200);
  EXPECT_EQ(c.input_initial_y, -150);
}

// The three digits in a window's name are the action's index in both the state and the manager's
// sheet table. Indexes without a usable window keep -1 as their size and a null sheet.
TEST_F(StageStart, RecordsActionsByTheirWindowNames) {
  const actsVars& a0 = act(0);
  EXPECT_EQ(a0.width, 100);
  EXPECT_EQ(a0.height, 80);
  EXPECT_EQ(a0.chip_Col_Width, 3);
  EXPECT_EQ(a0.chip_Col_Height, 2);
  EXPECT_EQ(a0.initial_x, 100);
  EXPECT_EQ(a0.initial_y, -40);
  EXPECT_EQ(act(44).chip_Col_Width, 3);
  EXPECT_EQ(act(44).chip_Col_Height, 1);

  // Act7_Mask, ActABC_Mask, Act051_Mask, "Act" and "Ab" are passed over.
  for (int n = 0; n < 50; ++n) {
    const bool in_scene = n == 0 || n == 12 || n == 40 || n == 44 || n == 49;
    EXPECT_EQ(mgr().pu_My_ActAreaObject_trns[static_cast<std::size_t>(n)] != nullptr, in_scene) << n;
    if (!in_scene) {
      EXPECT_EQ(act(n).width, -1) << n;
      EXPECT_EQ(act(n).chip_Col_Width, -1) << n;
    }
  }
  // The table holds the sliding sheet, the child of the window, since that is what a redraw moves.
  EXPECT_EQ(mgr().pu_My_ActAreaObject_trns[12], &obj("Act012_Mask/ActAreaObject"));
}

// Sheets are packed from index 0 in the order the scene lists them, and a parallel table names the
// input each belongs to. A button's index here is therefore not its number within the input:
// button 0 of input 1 is at index 3.
TEST_F(StageStart, RecordsCodeInputButtonsInSceneOrder) {
  // Value buttons only: the OK windows and the malformed names are not recorded.
  const char* windows[] = {"Input_Btn_00_00_Mask", "Input_Btn_00_01_Mask", "Input_Btn_00_02_Mask",
                           "Input_Btn_01_00_Mask", "Input_Btn_01_01_Mask", "Input_Btn_01_02_Mask"};
  for (std::size_t k = 0; k < 50; ++k) {
    engine::Object* sheet = mgr().pu_Input_BtnAreaObject_trns[k];
    if (k < 6) {
      // This has to stop the test, because the next line goes through the pointer.
      ASSERT_NE(sheet, nullptr) << k;
      EXPECT_EQ(sheet->parent()->name(), windows[k]);
      EXPECT_EQ(mgr().pu_Input_BtnAreaObject_inputno[k], k < 3 ? 0 : 1);
    } else {
      EXPECT_EQ(sheet, nullptr) << k;
      EXPECT_EQ(mgr().pu_Input_BtnAreaObject_inputno[k], -1) << k;
    }
  }
  const inputsVars& i0 = st().inputsvs[0];
  EXPECT_EQ(i0.button_width, 60);  // not the 80 x 40 of its OK window
  EXPECT_EQ(i0.button_height, 60);
  EXPECT_EQ(i0.button_chip_Col_Width, 5);
  EXPECT_EQ(i0.button_chip_Col_Height, 2);
  EXPECT_EQ(i0.button_initial_x, 120);
  EXPECT_EQ(i0.button_initial_y, -30);
  // The number of faces is columns times rows: 5 * 2 = 10 here, and 3 * 2 = 6 for input 1.
  EXPECT_EQ(i0.button_max, 10);
  const inputsVars& i1 = st().inputsvs[1];
  EXPECT_EQ(i1.button_width, 50);
  EXPECT_EQ(i1.button_chip_Col_Width, 3);
  EXPECT_EQ(i1.button_max, 6);
  // An input with no button window in the scene keeps -1, the mark for not measured.
  EXPECT_EQ(st().inputsvs[2].button_width, -1);
  EXPECT_EQ(st().inputsvs[2].button_chip_Col_Width, -1);
}

TEST_F(StageStart, ShowsRoomZeroWithItsArrowsAndEmptySlots) {
  EXPECT_EQ(st().act_roomNo, 0);
  EXPECT_TRUE(at(obj("My_GWP_roomObject00"), 400, -150));
  EXPECT_FALSE(obj("My_GWP_Arrow0_Image").active_self());
  EXPECT_FALSE(obj("My_GWP_Arrow1_Image").active_self());
  EXPECT_TRUE(obj("My_GWP_Arrow2_Image").active_self());
  EXPECT_TRUE(obj("My_GWP_Arrow3_Image").active_self());
  // Empty slots sit one chip left of and above the sheet: column -1, row -1.
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(com().pu_itemtblvs[static_cast<std::size_t>(k)].sts, -1);
    // With column -1 and row -1 the offsets are 270 + 60 = 330 and -90 - 60 = -150, which slides
    // the whole sheet out of the window.
    EXPECT_TRUE(at(*mgr().pu_ItemTbl_ActAreaObject_trns[static_cast<std::size_t>(k)], 330, -150));
  }
  EXPECT_EQ(obj("Set_Text_Version").get<engine::Text>()->text, engine::sys::version_text());
  EXPECT_EQ(cv().actv_itemNo, -1);
  EXPECT_EQ(cv().actv_inputNo, -1);
  EXPECT_EQ(cv().last_click_actNo, -1);
}

// What a stage run leaves behind, in every stage, as far as the reset must undo it.
void play_around(ComObj& c) {
  // Every value differs from what the reset writes, so a field the reset misses shows up.
  // `initial_x`, `button_initial_x` and `button_max` get values of their own because the reset
  // leaves them alone, and the test looks for them afterwards.
  for (pu_EscVars& s : c.pu_escvs) {
    s.act_roomNo = 3;
    for (actsVars& a : s.actsvs) {
      a.sts = a.sub_sts = a.sts_tmp = a.sub_sts_tmp = 2;
      a.click_bit_sts = 40;
      a.width = a.height = 7;
      a.initial_x = 11;
      a.chip_Col_Width = a.chip_Col_Height = 5;
    }
    for (itemsVars& it : s.itemsvs) it.sts = it.sub_sts = it.itemtbl_no = 1;
    for (inputsVars& in : s.inputsvs) {
      // 255 becomes -1 in 8 bits, the state in which a code input no longer opens.
      in.sts = as_int8(255);
      in.sub_sts = 4;
      in.button_width = in.button_height = 9;
      in.button_chip_Col_Width = in.button_chip_Col_Height = 3;
      in.button_initial_x = 13;
      in.button_max = 8;
    }
  }
  for (pu_itemTblVars& slot : c.pu_itemtblvs) slot.sts = 2;
  c.pu_comvs.actv_itemNo = c.pu_comvs.actv_zoom_itemNo = c.pu_comvs.actv_inputNo = 1;
  c.pu_comvs.actv_zoomNo = c.pu_comvs.last_click_actNo = c.pu_comvs.last_click_clickNo = 1;
  c.pu_comvs.inputButton[4] = 6;
}

// The state lives in the common object, which survives a scene load, so a new manager finds the
// old run's values. Its start must clear all three stages and then measure only the one being
// played.
TEST_F(StageStart, ALaterStageStartResetsAllThreeStages) {
  ComObj* first = &com();
  play_around(com());
  // Set after play_around and before the load, since the start measures the scene into the stage
  // this number selects.
  cv().actv_gameNo = 1;
  // Copies, so that the comparison at the end is with the tables as they were before the load.
  const auto arrows = com().pu_escvs[2].roomsvs[4].arrow;
  const std::string answer = com().pu_escvs[0].inputsvs[0].ans;

  // The scene loaded again, as the title does for a stage: its own common object goes, ours stays.
  ASSERT_TRUE(engine::World::get().load_scene_now("Fixture"));
  // Loading alone is not enough: the manager's start sequence runs in the first frame.
  h.frames();
  ASSERT_EQ(ComObj::singleton, first);
  ASSERT_NE(GameMgr::singleton, nullptr);

  for (std::size_t i = 0; i < 3; ++i) {
    const pu_EscVars& s = com().pu_escvs[i];
    EXPECT_EQ(s.act_roomNo, 0) << i;
    for (std::size_t n = 0; n < 50; ++n) {
      const actsVars& a = s.actsvs[n];
      // The OR of the four is 0 only if each of them is 0.
      EXPECT_EQ(a.sts | a.sub_sts | a.sts_tmp | a.sub_sts_tmp, 0) << i << "/" << n;
      EXPECT_EQ(a.click_bit_sts, 0);
      // Stage 1 is played now: only its actions in the scene are measured.
      const bool measured = i == 1 && (n == 0 || n == 12 || n == 40 || n == 44 || n == 49);
      // Stage 1 has fresh sizes for its five actions. Everything else must be back at -1, or sizes
      // from an earlier scene would pass for current ones.
      if (!measured) {
        EXPECT_EQ(a.width, -1) << i << "/" << n;
        EXPECT_EQ(a.height, -1);
        EXPECT_EQ(a.chip_Col_Width, -1);
        EXPECT_EQ(a.chip_Col_Height, -1);
        EXPECT_EQ(a.initial_x, 11);  // kept
      }
    }
    for (const itemsVars& it : s.itemsvs) {
      EXPECT_EQ(it.sts, -1);
      EXPECT_EQ(it.sub_sts, -1);
      EXPECT_EQ(it.itemtbl_no, -1);
    }
    for (std::size_t n = 0; n < 20; ++n) {
      const inputsVars& in = s.inputsvs[n];
      EXPECT_EQ(in.sts, 0);
      EXPECT_EQ(in.sub_sts, 0);
      // Inputs 0 and 1 of the played stage have buttons in the scene, so they were measured again
      // after the reset.
      if (i == 1 && n < 2) continue;
      EXPECT_EQ(in.button_width, -1);
      EXPECT_EQ(in.button_chip_Col_Width, -1);
      EXPECT_EQ(in.button_initial_x, 13);  // kept
      EXPECT_EQ(in.button_max, 8);         // kept
    }
  }
  EXPECT_EQ(com().pu_escvs[1].actsvs[0].width, 100);
  EXPECT_EQ(com().pu_escvs[1].inputsvs[1].button_max, 6);
  for (const pu_itemTblVars& slot : com().pu_itemtblvs) EXPECT_EQ(slot.sts, -1);
  EXPECT_EQ(cv().actv_gameNo, 1);
  EXPECT_EQ(cv().actv_itemNo, -1);
  EXPECT_EQ(cv().actv_zoom_itemNo, -1);
  EXPECT_EQ(cv().actv_inputNo, -1);
  EXPECT_EQ(cv().actv_zoomNo, -1);
  EXPECT_EQ(cv().last_click_actNo, -1);
  EXPECT_EQ(cv().last_click_clickNo, -1);
  EXPECT_EQ(cv().inputButton[4], 6);  // cleared only when a code panel opens
  // Tables stay.
  EXPECT_EQ(com().pu_escvs[2].roomsvs[4].arrow, arrows);
  EXPECT_EQ(com().pu_escvs[0].inputsvs[0].ans, answer);
}

TEST_F(StageStart, ASecondManagerRemovesItself) {
  GameMgr* first = &mgr();
  engine::Object* o = engine::World::get().instantiate(
      nlohmann::json{{"name", "SecondMgr"}, {"components", {{{"type", "GameMgr"}}}}}, {});
  // The newcomer is marked for removal by the time instantiate returns, but it leaves the world
  // only with the next frame.
  EXPECT_TRUE(o->destroy_pending());
  h.frames();
  EXPECT_EQ(GameMgr::singleton, first);
  EXPECT_EQ(engine::World::get().find_any("SecondMgr"), nullptr);
  // The first manager's panels must still be bound after the newcomer has gone.
  EXPECT_EQ(first->pu_InputPanel, &obj("InputPanel"));
  EXPECT_TRUE(h.log_lines().empty());
}

TEST_F(StageStart, CanvasIsMeasuredAgainOnlyWhenItsSizeChanges) {
  // Same size: the frame leaves the measured values alone.
  com().pu_canvas_scale = 99;
  // 99 is no scale this scene could give, so it survives the frame only if nothing was measured.
  h.frames();
  EXPECT_EQ(com().pu_canvas_scale, 99);

  // The smallest difference counts.
  com().lc_canvas_world_width = std::nextafter(com().pu_canv->size.x, 0.0f);
  h.frames();
  // The scale is the smaller of the two ratios: 1280 / 800 = 1.6 and 720 / 600 = 1.2.
  EXPECT_FLOAT_EQ(com().pu_canvas_scale, 1.2f);  // 1280 x 720 over 800 x 600

  // A new screen: 800 x 800 gives scale 1, canvas 800 x 800, panel 100 units above the bottom.
  engine::World::get().set_screen_size({800, 800});
  // Now 800 / 800 = 1 is smaller than 800 / 600, so width decides. The 600-unit panel is centred
  // in a canvas 800 high, which leaves (800 - 600) / 2 = 100 below it.
  h.frames();
  EXPECT_EQ(com().pu_canvas_scale, 1);
  EXPECT_EQ(com().lc_canvas_world_height, 800);
  EXPECT_EQ(com().pu_panel_UI_miny, 100);
  EXPECT_EQ(com().pu_panel_UI_centery, 400);
}

// The lines name the object, its parent and its grandparent, so the object passed in needs two
// levels above it.
TEST_F(StageStart, EscTestWritesFourLines) {
  mgr().pu_Esc_Test(&obj("ItemTbl03_Mask"));
  const std::vector<std::string> expected = {"GameMgr Esc_Test ", "GameMgr Esc_Test this name:ItemTbl03_Mask",
                                             "GameMgr Esc_Test parent name:ItemTblBar",
                                             "GameMgr Esc_Test parent name:My_GameWindowPanel"};
  EXPECT_EQ(h.log_lines(), expected);
}

TEST(StageRegistry, EveryBindableMethodIsRegistered) {
  testing_support::Harness h(testing_support::fixtures_dir() + "/stage", "Fixture");
  const char* methods[] = {"pu_Esc_ArrowCtrl",     "pu_Esc_Test",
                           "Button_JumpTitle",     "Button_Items",
                           "Button_ItemsExit",     "Button_Setting",
                           "Button_SettingExit",   "Button_Pause",
                           "Button_PauseExit",     "Button_Explain",
                           "Button_ExplainExit",   "Button_Review",
                           "Button_ReviewExit",    "Button_Review_WindowOpen",
                           "Button_Msg",           "Button_MsgExit",
                           "Button_ItemPanelShow", "Button_ItemExit",
                           "Button_AboutItem",     "Button_InputPanelShow",
                           "Button_InputExit"};
  EXPECT_TRUE(engine::Registry::get().has_type("GameMgr"));
  // Scenes bind these methods by name, so the compiler cannot notice one that is missing from the
  // registry.
  for (const char* m : methods) EXPECT_NE(engine::Registry::get().find_method("GameMgr", m), nullptr) << m;

  // Every call a built scene binds to a control reaches a registered method: one that does not is
  // a button that does nothing.
  std::vector<std::string> scenes = {"Title"};
  // Taking the scenes from the stage table brings a newly added stage under this check without a
  // change here.
  for (const StageDef& stage : stages()) scenes.emplace_back(stage.scene);
  for (const std::string& scene : scenes) {
    std::ifstream in(testing_support::built_content_dir() + "/Scenes/" + scene + ".json");
    int calls = 0;
    // Calls can sit at any depth of a scene, so the walk visits every value. It is a std::function
    // because a lambda held in `auto` could not name itself.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
      if (j.is_object() && j.contains("method") && j["method"].is_string()) {
        const engine::Call call = engine::parse_call(j);
        ++calls;
        EXPECT_NE(engine::Registry::get().find_method(call.type, call.method), nullptr)
            << scene << ": " << call.type << "." << call.method;
      }
      // True for arrays and objects alike; iterating over an object yields its values, so one loop
      // serves both.
      if (j.is_structured())
        for (const auto& e : j) walk(e);
    };
    walk(nlohmann::json::parse(in));
    // Without this, a scene in which the walk recognised no call would pass with nothing checked.
    EXPECT_GT(calls, 0) << scene;
  }
}

}  // namespace
}  // namespace game::stage_test
