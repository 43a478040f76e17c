// What the player is shown beyond the rules, on the built stage and title scenes: the code panel
// shaking at a wrong code, the board of freed birds, the stage-clear panel's birds, the clears the
// title marks, and the item view's dimmer leaving only the inventory bar usable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input.hpp"
#include "game/core/com_obj.hpp"
#include "game/core/pref_store.hpp"
#include "game/core/stage_tables.hpp"
#include "game/rules/stages.hpp"
#include "game/stage/game_mgr.hpp"
#include "support/harness.hpp"

namespace {

using game::ComObj;
using game::GameMgr;
using testing_support::Harness;

engine::Object& named(const std::string& name) {
  engine::Object* o = engine::World::get().find_any(name);
  if (!o) throw std::runtime_error("no object " + name);
  return *o;
}

std::string text_of(const std::string& name) { return named(name).get<engine::Text>()->text; }

// A built stage scene, started as the title would start it.
struct Stage {
  explicit Stage(int n) : h(testing_support::built_content_dir(), "Game0" + std::to_string(n)) {
    ComObj::singleton->pu_comvs.actv_gameNo = static_cast<std::int8_t>(n);
    h.frames(1);
    h.sounds();
  }
  ComObj& com() { return *ComObj::singleton; }
  game::actsVars& act(int a) { return com().current_stage().actsvs.at(static_cast<std::size_t>(a)); }
  // A tap that reached the click area, whichever chip shows.
  void fire(int action, int click) {
    char path[64];
    std::snprintf(path, sizeof path, "Act%03d_Mask/ActAreaObject/Click%02d_RI", action, click);
    engine::Object* o = engine::World::get().find_path(path);
    ASSERT_NE(o, nullptr) << path;
    o->get<engine::EventTrigger>()->pointer_down({});
    h.frames(1);
  }
  Harness h;
};

constexpr int kPanelFrames = 20;
const std::string kOk = "Input_Btn_00_OK_Mask/Input_BtnOkObject/Input_BtnClick";
const std::string kWheel0 = "Input_Btn_00_00_Mask/Input_BtnAreaObject/Input_BtnClick";

TEST(PlayerFeedback, AWrongCodeShakesThePanelBackToExactlyWhereItRests) {
  Stage s(0);
  GameMgr::singleton->Button_InputPanelShow(0);
  s.h.frames(kPanelFrames);
  engine::Object& body = named("InputPanel_Body");
  const engine::Vec3 rest = body.local_position;
  const engine::Vec2 wheel = engine::ui::visible_rect(*engine::World::get().find_path(kWheel0)).center();

  ASSERT_EQ(s.h.tap(kOk), "");
  EXPECT_EQ(s.h.sounds(), std::vector<std::string>{"se_NumberSet"});
  float widest = 0;
  for (int f = 0; f < 10; ++f) {
    s.h.frames(1);
    widest = std::max(widest, std::abs(body.local_position.x - rest.x));
    EXPECT_FLOAT_EQ(body.local_position.y, rest.y);
  }
  EXPECT_GT(widest, 10.0f);
  // A second wrong code while it shakes starts over from the same resting place.
  ASSERT_EQ(s.h.tap(kOk), "");
  s.h.frames(60);
  EXPECT_EQ(body.local_position.x, rest.x);
  EXPECT_EQ(body.local_position.y, rest.y);
  EXPECT_EQ(engine::time::scale(), 0);  // the panel still holds the game
  EXPECT_TRUE(named("InputPanel").get<engine::Animator>()->get_bool("isShow"));

  // The wheels are where they were before the shake.
  EXPECT_EQ(engine::ui::visible_rect(*engine::World::get().find_path(kWheel0)).center().x, wheel.x);
  ASSERT_EQ(s.h.tap(kWheel0), "");
  EXPECT_EQ(s.com().pu_comvs.inputButton[0], 1);
}

TEST(PlayerFeedback, TheBoardCountsEveryCounterAtOnceAndTheClearPanelShowsTheStagesBirds) {
  const int expected_birds[3] = {3, 5, 5};
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE("stage " + std::to_string(n));
    Stage s(n);
    const int birds = game::birds_to_free(n);
    EXPECT_EQ(birds, expected_birds[n]);
    EXPECT_EQ(text_of("Count"), "0 / " + std::to_string(birds));
    EXPECT_EQ(text_of("Gov_Text"), "All " + std::to_string(birds) + " birds are free");
    // Count up each counter in turn, the last one first, as another order of play would.
    int freed = 0;
    auto counters = game::release_counters(n);
    for (auto c = counters.rbegin(); c != counters.rend(); ++c)
      for (int k = 0; k < c->needed; ++k) {
        s.act(c->action).sts = static_cast<std::int8_t>(s.act(c->action).sts + 1);
        s.h.frames(1);
        EXPECT_EQ(text_of("Count"), std::to_string(++freed) + " / " + std::to_string(birds));
      }
  }
}

TEST(PlayerFeedback, AReleaseThroughTheRulesShowsOnTheBoardInTheSameFrame) {
  Stage s(2);
  // The last cage of stage 2 counts in action 23, not in action 24 like the others.
  s.act(29).sts = 1;
  s.act(29).sts_tmp = 1;
  s.fire(29, 1);
  EXPECT_EQ(s.act(23).sts, 1);
  EXPECT_EQ(text_of("Count"), "1 / 5");
}

// Stage clears through the rules' exits, then the title that reads what they stored.
struct ClearCase {
  int stage, exit_action, exit_click, exit_state;
};

void clear_stage(Stage& s, const ClearCase& c) {
  for (const game::ReleaseCounter& k : game::release_counters(c.stage)) s.act(k.action).sts = k.needed;
  s.act(c.exit_action).sts = static_cast<std::int8_t>(c.exit_state);
  s.fire(c.exit_action, c.exit_click);
  ASSERT_TRUE(named("GameoverPanel").get<engine::Animator>()->get_bool("isShow"));
  s.h.frames(1);
}

std::vector<bool> title_marks(Harness& h) {
  engine::World::get().load_scene_now("Title");
  h.frames(1);
  std::vector<bool> marks;
  for (std::size_t n = 0; n < game::stages().size(); ++n) {
    const std::string b = "StartButton" + game::stage_digits(n);
    EXPECT_TRUE(named(b).get<engine::Button>()->interactable()) << b;
    marks.push_back(named(b).find_child("Cleared")->active_self());
  }
  return marks;
}

TEST(PlayerFeedback, EveryClearIsKeptAndMarkedOnTheTitleInWhateverOrder) {
  const ClearCase exits[3] = {{0, 43, 2, 2}, {1, 19, 4, 0}, {2, 48, 7, 1}};
  // Stage 2 first, then stage 1: "GmLev" counts neither, the new bits count both.
  Stage s(2);
  clear_stage(s, exits[2]);
  EXPECT_EQ(game::PrefStore::LoadInt(game::kClearedStagesKey, 0), 0b100);
  EXPECT_EQ(title_marks(s.h), (std::vector<bool>{false, false, true}));

  for (int n : {1, 0}) {
    engine::World::get().load_scene_now("Game0" + std::to_string(n));
    ComObj::singleton->pu_comvs.actv_gameNo = static_cast<std::int8_t>(n);
    s.h.frames(1);
    clear_stage(s, exits[n]);
  }
  EXPECT_EQ(game::PrefStore::LoadInt(game::kClearedStagesKey, 0), 0b111);
  EXPECT_EQ(game::PrefStore::LoadInt("GmLev", 0), 1);  // only stage 0 was the furthest reached
  EXPECT_EQ(title_marks(s.h), (std::vector<bool>{true, true, true}));
}

TEST(PlayerFeedback, TheTitleAlsoMarksWhatGmLevAloneRecords) {
  struct Case {
    int gmlev, bits;
    std::vector<bool> marks;
  };
  const Case cases[] = {{0, 0, {false, false, false}},
                        {1, 0, {true, false, false}},
                        {2, 0, {true, true, false}},
                        {0, 0b010, {false, true, false}},
                        {2, 0b100, {true, true, true}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("GmLev " + std::to_string(c.gmlev) + ", bits " + std::to_string(c.bits));
    Harness h(testing_support::built_content_dir(), "Title");
    game::PrefStore::SaveInt("GmLev", c.gmlev);
    game::PrefStore::SaveInt(game::kClearedStagesKey, c.bits);
    EXPECT_EQ(title_marks(h), c.marks);
  }
}

TEST(PlayerFeedback, TheItemViewDimsEverythingButTheInventoryBar) {
  Stage s(0);
  s.com().pu_esc_item_get(0);
  GameMgr::singleton->Button_ItemPanelShow(0);
  s.h.frames(kPanelFrames);
  engine::Object& panel = named("ItemPanel");
  auto in_panel = [&](engine::Vec2 p) {
    engine::Graphic* g = engine::ui::hit_test(p);
    for (engine::Object* o = g ? &g->object() : nullptr; o; o = o->parent())
      if (o == &panel) return true;
    return false;
  };
  // Every point of the screen is the item view's, but those over the bar's back.
  const engine::WorldRect bar = engine::ui::visible_rect(named("ItemTbl_Back"));
  int outside = 0;
  for (float x = 2; x < 1280; x += 23)
    for (float y = 2; y < 720; y += 23) {
      const bool over_bar = bar.contains({x, y});
      if (over_bar) continue;
      ++outside;
      EXPECT_TRUE(in_panel({x, y})) << x << ", " << y;
    }
  EXPECT_GT(outside, 1500);
  // The bar stays usable: a slot takes the tap, the item view stays open.
  ASSERT_EQ(s.h.tap("ItemTbl00_Mask/ItemTbl_AreaObject/ItemTbl_Click"), "");
  EXPECT_EQ(s.com().pu_comvs.actv_itemNo, 0);
}

}  // namespace
