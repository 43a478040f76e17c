// The title manager on the title fixture: the start sequence, the panels with their time-scale
// rules, the message panel, the stage launch through the music fade and the two outside links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/sys/settings.hpp"
#include "engine/sys/system.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "game/core/com_obj.hpp"
#include "game/core/pref_store.hpp"
#include "game/rules/stages.hpp"
#include "game/title/title_mgr.hpp"
#include "support/harness.hpp"

namespace {

using game::ComObj;
using game::stage_digits;
using game::stages;
using game::TitleMgr;
using testing_support::Harness;

std::string title_content() { return testing_support::fixtures_dir() + "/title"; }

bool shown(const std::string& panel) {
  engine::Object* o = engine::World::get().find_any(panel);
  auto* a = o ? o->get<engine::Animator>() : nullptr;
  return a && a->get_bool("isShow");
}

// Lets a panel's unscaled motion finish so that its controls can be tapped.
constexpr int kPanelFrames = 20;

TEST(TitleMgr, StartBindsTheSceneReadsProgressAndArmsTheStageButtons) {
  Harness h(title_content(), "Title", 540, 960);
  // Progress from an earlier run: two stages cleared.
  game::PrefStore::SaveInt("GmLev", 2);
  h.frames(1);

  ASSERT_NE(TitleMgr::singleton, nullptr);
  ComObj& com = *ComObj::singleton;
  EXPECT_EQ(com.pu_mygmlev, 2);
  EXPECT_EQ(com.pu_canv, h.find("MainCanvas"));
  EXPECT_EQ(com.pu_panel, h.find("MainCanvas/MyPanel"));
  EXPECT_FLOAT_EQ(com.lc_canvas_world_height, 1920);
  EXPECT_FLOAT_EQ(com.pu_canvas_world_start_y, 240);
  EXPECT_FLOAT_EQ(com.pu_canvas_scale, 0.5f);

  // The scene greys the stage buttons out; every stage is playable all the same.
  for (std::size_t n = 0; n < stages().size(); ++n) {
    const engine::Object* b = h.find("MainCanvas/MyPanel/StartButton" + stage_digits(n));
    ASSERT_NE(b, nullptr) << "stage " << n << " has no start button";
    EXPECT_TRUE(b->get<engine::Button>()->interactable()) << "stage " << n;
  }

  const std::string version = engine::sys::version_text();
  EXPECT_FALSE(version.empty());
  EXPECT_EQ(h.find("MainCanvas/SettingPanel/Set_Text_Version")->get<engine::Text>()->text, version);
  EXPECT_EQ(h.find("MainCanvas/AboutUsPanel/Abo_Text_Version")->get<engine::Text>()->text, version);
}

TEST(TitleMgr, FirstRunStoresNoProgress) {
  Harness h(title_content(), "Title", 540, 960);
  h.frames(1);
  EXPECT_EQ(ComObj::singleton->pu_mygmlev, 0);
  EXPECT_EQ(game::PrefStore::LoadString("GmLev", "unset"), "0");
}

TEST(TitleMgr, ResizingTheWindowMeasuresTheCanvasAgain) {
  Harness h(title_content(), "Title", 540, 960);
  h.frames(1);
  engine::World::get().set_screen_size({960, 960});
  h.frames(2);
  // 960 x 960 pixels at scale 0.5 is 1920 x 1920 canvas units; the panel stays centred.
  EXPECT_FLOAT_EQ(ComObj::singleton->lc_canvas_world_width, 1920);
  EXPECT_FLOAT_EQ(ComObj::singleton->pu_canvas_world_start_x, 420);
  EXPECT_FLOAT_EQ(ComObj::singleton->pu_panel_UI_minx, 210);
}

struct PanelCase {
  const char* open;  // button on the title panel
  const char* panel;
  const char* exit;  // button inside the panel
};

class TitlePanels : public ::testing::TestWithParam<PanelCase> {};

TEST_P(TitlePanels, OpeningStopsGameTimeAndClosingRunsItAgain) {
  const PanelCase& c = GetParam();
  Harness h(title_content(), "Title", 540, 960);
  h.frames(1);
  ASSERT_EQ(h.tap(std::string("MainCanvas/MyPanel/") + c.open), "");
  EXPECT_TRUE(shown(c.panel));
  EXPECT_EQ(engine::time::scale(), 0);
  // The panel moves in unscaled time although game time stands still.
  h.frames(kPanelFrames);
  ASSERT_EQ(h.tap(std::string("MainCanvas/") + c.panel + "/" + c.exit), "");
  EXPECT_FALSE(shown(c.panel));
  EXPECT_EQ(engine::time::scale(), 1);
}

INSTANTIATE_TEST_SUITE_P(Title, TitlePanels,
                         ::testing::Values(PanelCase{"SettingButton", "SettingPanel", "Set_Button_Exit"},
                                           PanelCase{"ManualButton", "ManualPanel", "Man_Button_Exit"},
                                           PanelCase{"AboutUsButton", "AboutUsPanel", "Abo_Button_Exit"}));

TEST(TitleMgr, RankingOpensNothingButItsExitRunsTimeAgain) {
  Harness h(title_content(), "Title", 540, 960);
  h.frames(1);
  ASSERT_EQ(h.tap("MainCanvas/MyPanel/RankingButton"), "");
  EXPECT_FALSE(shown("RankingPanel"));
  EXPECT_EQ(engine::time::scale(), 1);

  engine::time::set_scale(0.25f);
  TitleMgr::singleton->Button_RankingExit();
  EXPECT_EQ(engine::time::scale(), 1);
}

TEST(TitleMgr, MessagePanelRestoresTheTimeScaleItFound) {
  Harness h(title_content(), "Title", 540, 960);
  h.frames(1);

  // Over running time: the scene's button passes its text.
  ASSERT_EQ(h.tap("MainCanvas/MyPanel/NewsButton"), "");
  EXPECT_TRUE(shown("MsgPanel"));
  EXPECT_EQ(h.find("MainCanvas/MsgPanel/Msg_Text")->get<engine::Text>()->text, "No news today.");
  EXPECT_EQ(engine::time::scale(), 0);
  h.frames(kPanelFrames);
  ASSERT_EQ(h.tap("MainCanvas/MsgPanel/Msg_Button_Exit"), "");
  EXPECT_FALSE(shown("MsgPanel"));
  EXPECT_EQ(engine::time::scale(), 1);
  h.frames(kPanelFrames);  // until the closing panel has left the buttons below it

  // Over a panel that has stopped time: closing the message leaves time stopped.
  ASSERT_EQ(h.tap("MainCanvas/MyPanel/SettingButton"), "");
  TitleMgr::singleton->Button_Msg("Saved.");
  EXPECT_EQ(TitleMgr::singleton->pu_timeScale_beforeMsg, 0);
  h.frames(kPanelFrames);
  ASSERT_EQ(h.tap("MainCanvas/MsgPanel/Msg_Button_Exit"), "");
  EXPECT_EQ(engine::time::scale(), 0);
  EXPECT_TRUE(shown("SettingPanel"));
}

class StageLaunch : public ::testing::TestWithParam<int> {};

TEST_P(StageLaunch, StageButtonSetsTheStageAndJumpsAfterTheFade) {
  const int n = GetParam();
  const std::string scene = "Game0" + std::to_string(n);
  Harness h(title_content(), "Title", 540, 960);
  h.frames(1);
  ASSERT_EQ(h.tap("MainCanvas/MyPanel/StartButton0" + std::to_string(n)), "");
  ComObj& com = *ComObj::singleton;
  EXPECT_EQ(com.pu_comvs.actv_gameNo, n);
  EXPECT_EQ(com.jumpTargetName, scene);
  EXPECT_GT(com.fadeInOutTimeTemp, 0);
  EXPECT_EQ(engine::World::get().scene_name(), "Title");
  h.frames(8);  // 0.1 s of fade at 1/60 s a frame, then the load
  EXPECT_EQ(engine::World::get().scene_name(), scene);
  EXPECT_EQ(ComObj::singleton, &com);
  EXPECT_EQ(TitleMgr::singleton, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Title, StageLaunch, ::testing::Values(0, 1, 2));

// Found by the monkey: a stage button reached while the manual slides in over it once took the
// stopped time of the manual into the stage, with no panel there to run it again.
TEST(TitleMgr, AStageButtonUnderAnOpeningPanelStartsNoStage) {
  Harness h(title_content(), "Title", 540, 960);
  h.frames(1);
  TitleMgr::singleton->Button_Manual();
  TitleMgr::singleton->Button_Gama02();
  h.frames(20);
  EXPECT_EQ(engine::World::get().scene_name(), "Title");
  TitleMgr::singleton->Button_ManualExit();
  EXPECT_EQ(engine::time::scale(), 1);
}

// Found by the monkey: the manual opened in the frame that ended a stage launch's fade took its
// stopped time into the stage. A scene's manager starts it with time running.
TEST(TitleMgr, AStageStartsWithTimeRunning) {
  Harness h(testing_support::built_content_dir(), "Title", 1280, 720);
  h.frames(1);
  TitleMgr::singleton->Button_Manual();
  ASSERT_EQ(engine::time::scale(), 0);
  ASSERT_TRUE(engine::World::get().load_scene_now("Game02"));
  EXPECT_EQ(engine::time::scale(), 1);
}

TEST(TitleMgr, SecondStageButtonDuringTheFadeWins) {
  Harness h(title_content(), "Title", 540, 960);
  h.frames(1);
  ASSERT_EQ(h.tap("MainCanvas/MyPanel/StartButton00"), "");
  ASSERT_EQ(h.tap("MainCanvas/MyPanel/StartButton02"), "");
  h.frames(8);
  EXPECT_EQ(engine::World::get().scene_name(), "Game02");
  EXPECT_EQ(ComObj::singleton->pu_comvs.actv_gameNo, 2);
}

TEST(TitleMgr, ReviewAndPrivacyLinksOpenInTheSystem) {
  Harness h(title_content(), "Title", 540, 960);
  engine::settings::set(engine::settings::kWebBaseUrl, "https://maker.example");
  h.frames(1);

  ASSERT_EQ(h.tap("MainCanvas/MyPanel/ReviewButton"), "");
  ASSERT_EQ(h.tap("MainCanvas/MyPanel/AboutUsButton"), "");
  h.frames(kPanelFrames);
  ASSERT_EQ(h.tap("MainCanvas/AboutUsPanel/Abo_Button_Policy"), "");

  // The store's own link has no opener on a desktop: the store's web page opens instead.
  EXPECT_EQ(h.platform().opened_urls, (std::vector<std::string>{engine::settings::get(engine::settings::kStoreWebUrl) +
                                                                    engine::settings::get(engine::settings::kStoreId),
                                                                "https://maker.example/privacypolicy.html"}));
}

TEST(TitleMgr, ASecondManagerRemovesItselfAndAReloadedTitleBindsAnew) {
  Harness h(title_content(), "Title", 540, 960);
  h.frames(1);
  TitleMgr* first = TitleMgr::singleton;
  engine::World::get().instantiate(
      nlohmann::json::parse(R"({"name": "TitleMgrCopy", "components": [{"type": "TitleMgr"}]})"), {});
  h.frames(1);
  EXPECT_EQ(TitleMgr::singleton, first);
  EXPECT_EQ(engine::World::get().find_any("TitleMgrCopy"), nullptr);

  ASSERT_TRUE(engine::World::get().load_scene_now("Title"));
  h.frames(1);
  ASSERT_NE(TitleMgr::singleton, nullptr);
  EXPECT_EQ(TitleMgr::singleton->pu_SettingPanel, h.find("MainCanvas/SettingPanel"));
}

}  // namespace
