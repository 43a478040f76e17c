// The effects: the overlay's lifetime in 0.2 s steps of game time and its class-wide display
// time, the floating message's 18 steps, both frozen while time stands still, the unscaled
// animator switch and the invisible tap target.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/anim/animator.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "game/effects/esc_movie_t1.hpp"
#include "game/effects/invisible_graphic.hpp"
#include "game/effects/zoom_msg_text1.hpp"
#include "support/harness.hpp"

namespace game {
namespace {

using testing_support::Harness;

std::string effects_dir() { return testing_support::fixtures_dir() + "/items"; }

int count_named(const std::string& name) {
  int n = 0;
  engine::World::get().visit([&](engine::Object& o) {
    if (o.name() == name && !o.destroy_pending()) ++n;
    return true;
  });
  return n;
}

// Frames of 1/60 s run until no object of that name is left (at most `limit`).
int frames_until_gone(Harness& h, const std::string& name, int limit = 1000) {
  int n = 0;
  while (count_named(name) > 0 && n < limit) {
    h.frames();
    ++n;
  }
  return n;
}

struct OverlayCase {
  float ms;
  int frames;  // lifetime at 60 frames per second: whole 0.2 s steps of 12 frames
};

void PrintTo(const OverlayCase& c, std::ostream* os) { *os << c.ms << " s"; }

class OverlayLifetime : public ::testing::TestWithParam<OverlayCase> {};

TEST_P(OverlayLifetime, StaysForWholeStepsReachingTheDisplayTime) {
  Harness h(effects_dir(), "Effects");
  Esc_MovieT1* movie = Esc_MovieT1::Add(400, 300, "Pictures/release", GetParam().ms);
  ASSERT_NE(movie, nullptr);
  EXPECT_FLOAT_EQ(movie->object().world_position().x, 400);
  EXPECT_FLOAT_EQ(movie->object().world_position().y, 300);
  auto* image = movie->object().get<engine::Image>();
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->picture, nullptr);
  EXPECT_EQ(image->picture->path, "Pictures/release");

  EXPECT_NEAR(frames_until_gone(h, "Esc_MovieT1"), GetParam().frames, 1);
}

INSTANTIATE_TEST_SUITE_P(DisplayTimes, OverlayLifetime,
                         ::testing::Values(OverlayCase{1.5f, 8 * 12},  // 1.6 s, count ends 1.6000001
                                           OverlayCase{1.0f, 5 * 12},  // exactly five steps
                                           OverlayCase{0.0f, 1},       // gone at its first step
                                           OverlayCase{-1.0f, 1}));

TEST(Overlay, EveryOverlayFollowsTheDisplayTimeOfTheLatestAdd) {
  Harness h(effects_dir(), "Effects");
  ASSERT_NE(Esc_MovieT1::Add(400, 300, "Pictures/release", 1.5f), nullptr);
  h.frames(6);
  ASSERT_NE(Esc_MovieT1::Add(200, 300, "Pictures/release", 0.4f), nullptr);
  EXPECT_EQ(count_named("Esc_MovieT1"), 2);
  // Two steps (0.4 s) for both, far short of the first overlay's own 1.5 s.
  EXPECT_LE(frames_until_gone(h, "Esc_MovieT1"), 2 * 12 + 1);
}

TEST(Overlay, WaitsWhileTimeStandsStill) {
  Harness h(effects_dir(), "Effects");
  ASSERT_NE(Esc_MovieT1::Add(400, 300, "Pictures/release", 1.5f), nullptr);
  h.frames(30);
  engine::time::set_scale(0);
  h.frames(600);
  EXPECT_EQ(count_named("Esc_MovieT1"), 1);
  engine::time::set_scale(1);
  EXPECT_NEAR(frames_until_gone(h, "Esc_MovieT1"), 96 - 30, 1);
}

TEST(Overlay, AMissingPictureKeepsTheTemplatesOwn) {
  Harness h(effects_dir(), "Effects");
  Esc_MovieT1* movie = Esc_MovieT1::Add(0, 0, "Pictures/none", 1.5f);
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->object().get<engine::Image>()->picture->path, "Pictures/template");
}

TEST(FloatingMessage, GrowsAndFadesForEighteenStepsFromATenthOfItsTemplate) {
  Harness h(effects_dir(), "Effects");
  ZoomMsgText1* msg = ZoomMsgText1::Add(300, 200, "Found it");
  ASSERT_NE(msg, nullptr);
  engine::Object& o = msg->object();
  auto* text = o.get<engine::Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "Found it");
  EXPECT_FLOAT_EQ(o.world_position().x, 300);

  h.frames();
  EXPECT_FLOAT_EQ(o.local_scale.x, 0.2f);  // the template's 2, times 0.1
  EXPECT_FLOAT_EQ(o.local_scale.z, 0.1f);

  // Follow it to its end; what the last frame before removal shows is the 17th step.
  float last_scale = 0, last_alpha = 0;
  int frames = 1;
  while (count_named("ZoomMsgText1") > 0 && frames < 200) {
    last_scale = o.local_scale.x;
    last_alpha = text->color.a;
    h.frames();
    ++frames;
  }
  EXPECT_NEAR(frames, 18 * 3, 1);
  EXPECT_NEAR(last_scale, 0.2f * std::pow(1.18f, 17.0f), 1e-3);  // about 3.33
  EXPECT_NEAR(last_alpha, 0.8f * std::pow(0.95f, 17.0f), 1e-4);
}

TEST(FloatingMessage, FreezesWhileTimeStandsStillAndAnEmptyTextStillRuns) {
  Harness h(effects_dir(), "Effects");
  ZoomMsgText1* msg = ZoomMsgText1::Add(300, 200, "");
  ASSERT_NE(msg, nullptr);
  engine::Object& o = msg->object();
  h.frames(10);
  const float scale = o.local_scale.x;
  const float alpha = o.get<engine::Text>()->color.a;
  EXPECT_GT(scale, 0.2f);
  engine::time::set_scale(0);
  h.frames(300);
  EXPECT_EQ(o.local_scale.x, scale);
  EXPECT_EQ(o.get<engine::Text>()->color.a, alpha);
  engine::time::set_scale(1);
  EXPECT_NEAR(frames_until_gone(h, "ZoomMsgText1"), 54 - 10, 1);
}

TEST(FloatingMessage, OnePlacedInTheSceneRunsTheSameAnimation) {
  Harness h(effects_dir(), "Effects");
  engine::Object* placed = h.find("PlacedMessage");
  ASSERT_NE(placed, nullptr);
  h.frames();
  EXPECT_FLOAT_EQ(placed->local_scale.x, 0.1f);
  EXPECT_NEAR(frames_until_gone(h, "PlacedMessage"), 54 - 1, 1);
}

TEST(UnscaledTime, ThePanelCarryingItShowsWhileTimeStandsStill) {
  Harness h(effects_dir(), "Effects");
  engine::Object* unscaled = h.find("UnscaledPanel");
  engine::Object* scaled = h.find("ScaledPanel");
  ASSERT_TRUE(unscaled && scaled);
  h.frames();
  engine::time::set_scale(0);
  unscaled->get<engine::Animator>()->set_bool("isShow", true);
  scaled->get<engine::Animator>()->set_bool("isShow", true);
  h.frames(30);
  EXPECT_FLOAT_EQ(unscaled->local_position.y, 0);
  EXPECT_FLOAT_EQ(scaled->local_position.y, -3000);
  engine::time::set_scale(1);
  h.frames(30);
  EXPECT_FLOAT_EQ(scaled->local_position.y, 0);
}

TEST(InvisibleGraphicTest, TakesTapsOverItsRectWhileDrawingNothing) {
  Harness h(effects_dir(), "Effects");
  engine::Object* pad = h.find("TapPad");
  ASSERT_NE(pad, nullptr);
  auto* graphic = pad->get<InvisibleGraphic>();
  ASSERT_NE(graphic, nullptr);
  EXPECT_FLOAT_EQ(graphic->color.r, 1);  // the scene's settings are kept
  EXPECT_TRUE(graphic->raycast_target);

  int taps = 0;
  pad->get<engine::EventTrigger>()->add_pointer_down([&](const engine::PointerEvent&) { ++taps; });
  h.frames();
  EXPECT_EQ(h.tap("TapPad"), "");
  graphic->color.a = 0;  // whatever its colour
  EXPECT_EQ(h.tap("TapPad"), "");
  EXPECT_EQ(taps, 2);

  engine::Mesh mesh;
  graphic->build_mesh(mesh);
  EXPECT_TRUE(mesh.empty());
  graphic->engine::Graphic::build_mesh(mesh);  // the same rect as a plain graphic would fill it
  EXPECT_EQ(mesh.vertices.size(), 4u);
}

}  // namespace
}  // namespace game
