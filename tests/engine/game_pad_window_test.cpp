// The first room of stage 0 played with a game controller only (SDL's virtual one), in a window
// on the built game: A on the title's stage button, the shoulders turn the walls, A on a zoom
// spot, B back out of it, Start pauses and B plays on. (A window test by name: the sanitizer
// run lets the display libraries keep their memory to the end.)
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "display_support.hpp"
#include "shot_support.hpp"
#include "engine/anim/animator.hpp"
#include "engine/backend/backend.hpp"
#include "engine/core/world.hpp"
#include "game/core/com_obj.hpp"
#include "support/harness.hpp"

namespace {
using engine::Vec2;
using engine::World;
using testing_support::Harness;

class GamePadWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!testing_support::ensure_display(&why)) GTEST_SKIP() << "no display: " << why;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    harness_ = std::make_unique<Harness>(testing_support::built_content_dir(), "Title", 1280, 720);
    std::string error;
    window_ = engine::backend::make_window({1280, 720, false}, &error);
    if (!window_) GTEST_SKIP() << "no window: " << error;
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index_, 0) << SDL_GetError();
    pad_ = SDL_JoystickOpen(index_);
    ASSERT_NE(pad_, nullptr);
    frames(3);
  }
  void TearDown() override {
    if (pad_) SDL_JoystickClose(pad_);
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    window_.reset();
    harness_.reset();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      window_->poll_events();
      harness_->frames(1);
    }
  }
  void press(SDL_GameControllerButton b) {
    SDL_JoystickSetVirtualButton(pad_, b, 1);
    frames(1);
    SDL_JoystickSetVirtualButton(pad_, b, 0);
    frames(1);
  }
  // Tilts the stick towards the object until the pointer is over its centre.
  bool steer_to(const std::string& name) {
    engine::Object* o = World::get().find(name);
    if (!o) return false;
    if (!window_->pad_pointer()) press(SDL_CONTROLLER_BUTTON_DPAD_UP);  // shows the pointer
    const Vec2 target = o->world_rect().center();
    for (int i = 0; i < 2000; ++i) {
      const Vec2 at = *window_->pad_pointer();
      const float dx = target.x - at.x, dy = target.y - at.y;
      const bool there = std::abs(dx) < 8 && std::abs(dy) < 8;
      auto tilt = [](float d) { return static_cast<Sint16>(std::abs(d) < 8 ? 0 : d > 0 ? 14000 : -14000); };
      SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX, there ? 0 : tilt(dx));
      SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_LEFTY, there ? 0 : tilt(-dy));
      frames(1);
      if (there) return true;
      SDL_Delay(2);
    }
    return false;
  }
  bool shown(const std::string& panel) {
    engine::Object* o = World::get().find_any(panel);
    auto* a = o ? o->get<engine::Animator>() : nullptr;
    return a && a->get_bool("isShow");
  }
  game::ComObj& com() { return *game::ComObj::singleton; }
  int room() { return com().current_stage().act_roomNo; }

  std::unique_ptr<Harness> harness_;
  std::unique_ptr<engine::backend::Backend> window_;
  int index_ = -1;
  SDL_Joystick* pad_ = nullptr;
};

TEST_F(GamePadWindowTest, PlaysTheFirstRoomOfStageZero) {
  ASSERT_TRUE(steer_to("StartButton00"));
  press(SDL_CONTROLLER_BUTTON_A);
  frames(40);
  ASSERT_EQ(World::get().scene_name(), "Game00");

  press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  EXPECT_EQ(room(), 1);
  press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  EXPECT_EQ(room(), 0);

  ASSERT_TRUE(steer_to("Zoom_Spot_08"));
  press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(com().pu_comvs.actv_zoomNo, 8);
  press(SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(com().pu_comvs.actv_zoomNo, -1);
  EXPECT_EQ(room(), 0);

  press(SDL_CONTROLLER_BUTTON_START);
  frames(30);
  EXPECT_TRUE(shown("PausePanel"));
  press(SDL_CONTROLLER_BUTTON_B);
  frames(30);
  EXPECT_FALSE(shown("PausePanel"));
}

// The pointer is drawn by the same painter as the world, so a shot of the window shows it: a
// white ring in a dark one around where A would tap.
TEST_F(GamePadWindowTest, ItsPointerShowsInAShot) {
  ASSERT_TRUE(steer_to("StartButton00"));
  const Vec2 at = *window_->pad_pointer();
  const std::string path =
      (std::filesystem::temp_directory_path() / ("escape-pad-" + std::to_string(::getpid()) + ".png")).string();
  std::string error;
  ASSERT_TRUE(window_->save_shot(path, &error)) << error;
  testing_support::Shot shot(path);
  std::filesystem::remove(path);
  ASSERT_TRUE(shot.ok());
  const float radius = 720 * 0.014f;  // as the pointer is drawn at this height
  for (float dir : {-1.0f, 1.0f}) {
    EXPECT_EQ(shot.at(Vec2{at.x + dir * radius * 0.85f, at.y}), (testing_support::Rgb{255, 255, 255}));
    EXPECT_EQ(shot.at(Vec2{at.x, at.y + dir * radius * 0.85f}), (testing_support::Rgb{255, 255, 255}));
    // The dark edge outside the white, a pixel or two wide.
    bool edge = false;
    for (float d = radius; d < radius * 1.3f; d += 0.5f)
      edge = edge || shot.at(Vec2{at.x + dir * d, at.y}) == testing_support::Rgb{20, 26, 32};
    EXPECT_TRUE(edge);
  }
}

}  // namespace
