// The window backend on a real (virtual) display: mouse and touch reach the object under them
// at the coordinates a headless tap uses, the keyboard types into the focused field, a resize
// re-fits the canvas, and a windowed replay's shot shows what the headless one does.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <memory>

#include "display_support.hpp"
#include "engine/backend/backend.hpp"
#include "engine/core/world.hpp"
#include "engine/res/resources.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/focus_ring.hpp"
#include "engine/ui/keys.hpp"
#include "engine/audio/audio.hpp"
#include "shot_support.hpp"
#include "support/harness.hpp"

namespace {
namespace fs = std::filesystem;
using engine::Object;
using engine::Vec2;
using engine::World;
using testing_support::Harness;

std::string draw_fixtures() { return testing_support::fixtures_dir() + "/draw"; }

SDL_Window* the_window() {
  for (Uint32 id = 1; id < 4096; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
  return nullptr;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!testing_support::ensure_display(&why)) GTEST_SKIP() << "no display: " << why;
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // the mixer runs without a sound card
    // Input and resizing do not depend on the renderer; the choice of renderer is tested with
    // the game binary below. (GL drivers also keep allocations that a sanitizer build reports.)
    setenv("SDL_RENDER_DRIVER", "software", 1);
    harness_ = std::make_unique<Harness>(draw_fixtures(), "Title", 400, 300);
    std::string error;
    window_ = engine::backend::make_window({400, 300, false}, &error);
    if (!window_) GTEST_SKIP() << "no window: " << error;
    sdl_window_ = the_window();
    ASSERT_NE(sdl_window_, nullptr);
    harness_->frames(1);
  }
  void TearDown() override {
    window_.reset();
    harness_.reset();
  }
  void pump(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      window_->poll_events();
      harness_->frames(1);
    }
  }
  // Where an object's centre is in window coordinates (points, y down).
  SDL_Point window_point(const std::string& path) {
    Vec2 c = harness_->find(path)->world_rect().center();
    Vec2 screen = World::get().screen_size();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(sdl_window_, &ww, &wh);
    return {static_cast<int>(c.x * ww / screen.x), static_cast<int>((screen.y - c.y) * wh / screen.y)};
  }
  SDL_FPoint touch_point(const std::string& path) {
    Vec2 c = harness_->find(path)->world_rect().center();
    Vec2 screen = World::get().screen_size();
    return {c.x / screen.x, 1.0f - c.y / screen.y};
  }
  void push_mouse(Uint32 type, SDL_Point p, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = p.x;
    e.button.y = p.y;
    SDL_PushEvent(&e);
  }
  void push_finger(Uint32 type, SDL_FPoint p, SDL_TouchID touch = 1, SDL_FingerID finger = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = p.x;
    e.tfinger.y = p.y;
    SDL_PushEvent(&e);
  }
  void push_key(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  void count_clicks(const std::string& path) {
    auto counter = std::make_shared<int>(0);
    harness_->find(path)->get<engine::Button>()->click_listeners.push_back([counter] { ++*counter; });
    counters_[path] = counter;
  }
  int clicks(const std::string& path) { return *counters_[path]; }

  std::unique_ptr<Harness> harness_;
  std::unique_ptr<engine::backend::Backend> window_;
  SDL_Window* sdl_window_ = nullptr;
  std::map<std::string, std::shared_ptr<int>> counters_;
};

TEST_F(WindowTest, MouseAndTouchTapTheObjectUnderThem) {
  for (const char* b : {"MainCanvas/Mouse", "MainCanvas/Touch", "MainCanvas/Copy"}) count_clicks(b);
  push_mouse(SDL_MOUSEBUTTONDOWN, window_point("MainCanvas/Mouse"));
  push_mouse(SDL_MOUSEBUTTONUP, window_point("MainCanvas/Mouse"));
  push_finger(SDL_FINGERDOWN, touch_point("MainCanvas/Touch"));
  push_finger(SDL_FINGERUP, touch_point("MainCanvas/Touch"));
  // SDL's own copies, mouse events made from touch and touch events made from the mouse, would
  // tap a second time.
  push_mouse(SDL_MOUSEBUTTONDOWN, window_point("MainCanvas/Copy"), SDL_TOUCH_MOUSEID);
  push_mouse(SDL_MOUSEBUTTONUP, window_point("MainCanvas/Copy"), SDL_TOUCH_MOUSEID);
  push_finger(SDL_FINGERDOWN, touch_point("MainCanvas/Copy"), SDL_MOUSE_TOUCHID);
  push_finger(SDL_FINGERUP, touch_point("MainCanvas/Copy"), SDL_MOUSE_TOUCHID);
  pump(2);
  EXPECT_EQ(clicks("MainCanvas/Mouse"), 1);
  EXPECT_EQ(clicks("MainCanvas/Touch"), 1);
  EXPECT_EQ(clicks("MainCanvas/Copy"), 0);
}

TEST_F(WindowTest, KeyboardTypesIntoTheFocusedFieldAndEscapeLeavesIt) {
  auto* field = harness_->find("MainCanvas/Field")->get<engine::InputField>();
  auto focus = [&] {
    push_mouse(SDL_MOUSEBUTTONDOWN, window_point("MainCanvas/Field"));
    push_mouse(SDL_MOUSEBUTTONUP, window_point("MainCanvas/Field"));
    pump(2);
  };
  pump();
  EXPECT_FALSE(SDL_IsTextInputActive());
  focus();
  ASSERT_TRUE(field->focused());
  EXPECT_TRUE(SDL_IsTextInputActive()) << "the system keyboard follows the focus";

  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "h\xC3\xA9!");
  SDL_PushEvent(&text);
  pump();
  EXPECT_EQ(field->text(), "h\xC3\xA9!");
  push_key(SDLK_BACKSPACE);
  push_key(SDLK_BACKSPACE);
  pump();
  EXPECT_EQ(field->text(), "h");
  push_key(SDLK_RETURN);
  pump(2);
  EXPECT_FALSE(field->focused());
  EXPECT_FALSE(SDL_IsTextInputActive());

  // Escape leaves the field with its text; it never quits on its own (the game decides).
  focus();
  ASSERT_TRUE(field->focused());
  push_key(SDLK_ESCAPE);
  pump(2);
  EXPECT_FALSE(field->focused());
  EXPECT_FALSE(SDL_IsTextInputActive());
  EXPECT_EQ(field->text(), "h");
  push_key(SDLK_ESCAPE);
  pump();
  EXPECT_FALSE(window_->quit_requested());
  engine::ui::request_quit();
  EXPECT_TRUE(window_->quit_requested()) << "the game's own quit ends the frame loop";
}

TEST_F(WindowTest, TextFieldsEditAtTheCaret) {
  auto* field = harness_->find("MainCanvas/Field")->get<engine::InputField>();
  push_mouse(SDL_MOUSEBUTTONDOWN, window_point("MainCanvas/Field"));
  push_mouse(SDL_MOUSEBUTTONUP, window_point("MainCanvas/Field"));
  pump(2);
  ASSERT_TRUE(field->focused());
  auto type = [&](const char* t) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", t);
    SDL_PushEvent(&e);
    pump();
  };
  auto keys = [&](SDL_Keycode k, int times = 1, Uint16 mod = KMOD_NONE) {
    for (int i = 0; i < times; ++i) push_key(k, mod);
    pump();
  };
  type("hello w\xC3\xB6rld");
  keys(SDLK_HOME);
  keys(SDLK_RIGHT, 5);
  type(",");
  EXPECT_EQ(field->text(), "hello, w\xC3\xB6rld");
  keys(SDLK_END);
  keys(SDLK_LEFT, 5, KMOD_LSHIFT);  // five characters, one of them two bytes long
  type("there");
  EXPECT_EQ(field->text(), "hello, there");
  keys(SDLK_LEFT, 5);
  keys(SDLK_DELETE);
  keys(SDLK_BACKSPACE, 2);
  EXPECT_EQ(field->text(), "hellohere");
  EXPECT_EQ(field->caret(), 5u);
  keys(SDLK_a, 1, KMOD_LCTRL);
  keys(SDLK_DELETE);
  EXPECT_EQ(field->text(), "");
  ASSERT_EQ(SDL_SetClipboardText("pasted text"), 0) << SDL_GetError();
  keys(SDLK_v, 1, KMOD_LCTRL);
  EXPECT_EQ(field->text(), "pasted text");
  keys(SDLK_LEFT);
  EXPECT_EQ(field->text(), "pasted text") << "arrows in a field move the caret, nothing else";
}

TEST_F(WindowTest, ClosingTheWindowAsksTheGameFirst) {
  int asked = 0;
  engine::ui::set_close_handler([&] { return ++asked == 2; });  // the second close is the answer
  auto close = [&] {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = SDL_GetWindowID(sdl_window_);
    SDL_PushEvent(&e);
    pump();
  };
  close();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(window_->quit_requested());
  close();
  engine::ui::set_close_handler(nullptr);
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(window_->quit_requested());
}

TEST_F(WindowTest, AHiddenWindowDrawsNothingAndPausesTheSoundUntilItIsBack) {
  auto present_frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      pump();
      harness_->find("MainCanvas/Mouse")->local_position.x += 1;  // each frame differs
      window_->present();
    }
  };
  present_frames(2);
  const long drawn = window_->frames_presented();
  EXPECT_GT(drawn, 0);
  EXPECT_TRUE(window_->active());

  SDL_HideWindow(sdl_window_);
  present_frames(3);
  EXPECT_FALSE(window_->active());
  EXPECT_TRUE(engine::audio::paused());
  EXPECT_EQ(window_->frames_presented(), drawn) << "nothing is drawn while hidden";
  const auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(window_->wait_until_active(std::chrono::milliseconds(150)));
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100)) << "the loop sleeps";

  SDL_ShowWindow(sdl_window_);
  EXPECT_TRUE(window_->wait_until_active(std::chrono::seconds(5)));
  EXPECT_FALSE(engine::audio::paused());
  present_frames(1);
  EXPECT_EQ(window_->frames_presented(), drawn + 1);
}

// A picture shown for the first time is decoded off the frame: the frame that shows it waits,
// with the one before left on the screen, and is presented once the picture is there.
TEST_F(WindowTest, AFrameWaitsForItsPicturesWithoutStallingTheLoop) {
  window_->present();
  const long before = window_->frames_presented();
  Object& shown = harness_->find("MainCanvas")->add_child("Shown");
  shown.size = {200, 100};
  auto& image = shown.add<engine::Image>();
  image.set_picture(engine::res::load_picture("Pictures/chips"));
  ASSERT_TRUE(image.picture);
  harness_->frames(1);
  window_->present();
  EXPECT_EQ(window_->frames_presented(), before) << "nothing is presented without the picture";
  for (int i = 0; i < 500 && window_->frames_presented() == before; ++i) {
    SDL_Delay(10);
    pump();
    window_->present();
  }
  EXPECT_EQ(window_->frames_presented(), before + 1);
  // What was presented shows the picture: the shot, drawn from the same decoded tiles.
  const std::string path = (fs::path(harness_->data_dir()) / "waited.png").string();
  std::string error;
  ASSERT_TRUE(window_->save_shot(path, &error)) << error;
  testing_support::Shot s(path);
  const engine::WorldRect r = shown.world_rect();
  EXPECT_NE(s.at(engine::Vec2{(r.min_x + r.max_x) / 2, (r.min_y + r.max_y) / 2}), (testing_support::Rgb{26, 26, 38}));
}

TEST_F(WindowTest, ThePointerIsAHandOverWhatAnswersATap) {
  auto move_to = [&](SDL_Point p) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = p.x;
    e.motion.y = p.y;
    e.motion.windowID = SDL_GetWindowID(sdl_window_);
    SDL_PushEvent(&e);
    pump();
    return SDL_GetCursor();
  };
  pump(3);  // the window system's own enter and leave events come first
  SDL_Cursor* hand = move_to(window_point("MainCanvas/Mouse"));
  SDL_Cursor* arrow = move_to({1, 1});
  EXPECT_NE(hand, arrow);
  EXPECT_EQ(move_to(window_point("MainCanvas/Touch")), hand);
  // A button that does not answer now shows the arrow, though the mouse stays where it is: the
  // shape is looked at again once a frame that differs is presented.
  harness_->find("MainCanvas/Touch")->get<engine::Button>()->set_interactable(false);
  pump();
  window_->present();
  EXPECT_EQ(SDL_GetCursor(), arrow);
}

// A virtual controller from SDL, as a player's would arrive: plugged in while the game runs.
TEST_F(WindowTest, AGamePadMovesAPointerTapsWithAAndGoesBackWithB) {
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* pad = SDL_JoystickOpen(index);
  ASSERT_NE(pad, nullptr);
  pump(3);
  EXPECT_FALSE(window_->pad_pointer()) << "no pointer until the pad is used";
  std::vector<engine::ui::Key> keys;
  engine::ui::set_key_handler([&](const engine::ui::KeyPress& k) {
    keys.push_back(k.key);
    return true;
  });
  auto press = [&](SDL_GameControllerButton b) {
    SDL_JoystickSetVirtualButton(pad, b, 1);
    pump();
    SDL_JoystickSetVirtualButton(pad, b, 0);
    pump();
  };
  count_clicks("MainCanvas/Mouse");
  press(SDL_CONTROLLER_BUTTON_B);
  ASSERT_TRUE(window_->pad_pointer());

  // Steer with the stick until the pointer is over the button, then tap it with A.
  const Vec2 target = harness_->find("MainCanvas/Mouse")->world_rect().center();
  for (int i = 0; i < 500; ++i) {
    const Vec2 at = *window_->pad_pointer();
    const float dx = target.x - at.x, dy = target.y - at.y;
    if (std::abs(dx) < 6 && std::abs(dy) < 6) break;
    auto tilt = [](float d) { return static_cast<Sint16>(std::abs(d) < 6 ? 0 : d > 0 ? 20000 : -20000); };
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, tilt(dx));
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, tilt(-dy));  // the stick's y is downward
    pump();
    SDL_Delay(5);
  }
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
  press(SDL_CONTROLLER_BUTTON_A);
  pump();
  EXPECT_EQ(clicks("MainCanvas/Mouse"), 1);
  press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  EXPECT_EQ(keys, (std::vector{engine::ui::Key::kBack, engine::ui::Key::kLeft, engine::ui::Key::kRight}));

  // Unplugged and plugged in again: it still answers.
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(index);
  pump(3);
  const int again = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  pad = SDL_JoystickOpen(again);
  pump(3);
  press(SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(keys.size(), 4u);
  engine::ui::set_key_handler(nullptr);
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(again);
}

TEST_F(WindowTest, TabMovesAFocusRingThatEnterPresses) {
  count_clicks("MainCanvas/Touch");
  pump(2);
  const long drawn = window_->frames_presented();
  std::vector<std::string> ring;
  for (int i = 0; i < 5; ++i) {
    push_key(SDLK_TAB);
    pump();
    window_->present();
    engine::Object* o = engine::ui::focused_control();
    ring.push_back(o ? o->name() : "");
  }
  EXPECT_EQ(window_->frames_presented(), drawn + 5) << "each move of the ring is drawn";
  // Every control once, in reading order, then round again.
  EXPECT_EQ(ring.front(), ring.back());
  EXPECT_EQ(std::set<std::string>(ring.begin(), ring.end()),
            (std::set<std::string>{"Mouse", "Touch", "Copy", "Field"}));
  while (engine::ui::focused_control()->name() != "Touch") {
    push_key(SDLK_TAB);
    pump();
  }
  push_key(SDLK_RETURN);
  pump(2);
  EXPECT_EQ(clicks("MainCanvas/Touch"), 1);
  push_mouse(SDL_MOUSEBUTTONDOWN, {1, 1});
  push_mouse(SDL_MOUSEBUTTONUP, {1, 1});
  pump(2);
  EXPECT_EQ(engine::ui::focused_control(), nullptr) << "a click takes the ring away";
}

TEST_F(WindowTest, ResizingTheWindowRefitsTheCanvas) {
  Object* canvas = harness_->find("MainCanvas");
  EXPECT_FLOAT_EQ(canvas->local_scale.x, 1);
  auto resize_and_wait = [&](int w, int h) {
    SDL_SetWindowSize(sdl_window_, w, h);
    for (int i = 0; i < 300; ++i) {  // the window system answers within a few frames
      pump();
      Vec2 s = World::get().screen_size();
      if (s.x == w && s.y == h) return true;
      SDL_Delay(10);
    }
    return false;
  };
  ASSERT_TRUE(resize_and_wait(800, 600));
  EXPECT_FLOAT_EQ(canvas->local_scale.x, 2);
  EXPECT_FLOAT_EQ(canvas->size.x, 400);
  ASSERT_TRUE(resize_and_wait(800, 400));
  EXPECT_NEAR(canvas->local_scale.x, 4.0f / 3.0f, 1e-5);
  EXPECT_NEAR(canvas->size.x, 600, 1e-3);
  EXPECT_NEAR(canvas->size.y, 300, 1e-3);
}

// The game binary, run as a player would: a replay in a window (its shot read back from the
// window's renderer) against the same replay headless.
class WindowedReplayTest : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {};

TEST_P(WindowedReplayTest, ShotMatchesTheHeadlessOne) {
  std::string why;
  if (!testing_support::ensure_display(&why)) GTEST_SKIP() << "no display: " << why;
  auto [scene, driver] = GetParam();
  fs::path dir = fs::temp_directory_path() / ("escape-window-shot-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto run = [&](const std::string& name, const std::string& prefix, const std::string& args) {
    std::string png = (dir / (name + ".png")).string(), replay = (dir / (name + ".replay")).string();
    std::ofstream(replay) << "frames 3\nshot " << png << "\n";
    std::string out;
    int rc = testing_support::run_command(prefix + " SDL_AUDIODRIVER=dummy " ESCAPE_BIN " --data-dir " + dir.string() +
                                              "/data --content " + draw_fixtures() + " --scene " + scene +
                                              " --size 600x450 " + args + " --replay " + replay,
                                          &out);
    EXPECT_EQ(rc, 0) << out;
    return testing_support::Shot(png);
  };
  // GL drivers keep allocations to the end, which a sanitizer build would report as the game's.
  std::string renderer = (*driver ? std::string("env SDL_RENDER_DRIVER=") + driver : "env --unset=SDL_RENDER_DRIVER") +
                         " LSAN_OPTIONS=detect_leaks=0";
  testing_support::Shot window = run("window", renderer, "");
  testing_support::Shot headless = run("headless", "env --unset=DISPLAY", "--headless");
  std::error_code ec;
  fs::remove_all(dir, ec);
  ASSERT_TRUE(window.ok() && headless.ok());
  if (window.width() != headless.width() || window.height() != headless.height())
    GTEST_SKIP() << "the display gave the window another size";
  // Filtering and glyph edges may differ a little between renderers; shapes may not.
  int off = 0;
  for (int y = 0; y < headless.height(); ++y)
    for (int x = 0; x < headless.width(); ++x)
      off += testing_support::distance(window.at(x, y), headless.at(x, y)) > 48;
  EXPECT_LE(off, headless.width() * headless.height() / 200) << off << " pixels differ";
}

INSTANTIATE_TEST_SUITE_P(Renderers, WindowedReplayTest,
                         ::testing::Combine(::testing::Values("Chips", "Texts"), ::testing::Values("", "opengl")),
                         [](const auto& info) {
                           const char* driver = std::get<1>(info.param);
                           return std::string(std::get<0>(info.param)) + "_" + (*driver ? driver : "chosen");
                         });

TEST(WindowWithoutDisplay, ExitsWithStatusTwoAndOneLine) {
  fs::path data = fs::temp_directory_path() / ("escape-no-display-" + std::to_string(::getpid()));
  std::string out;
  int rc = testing_support::run_command(
      "env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=SDL_VIDEODRIVER " ESCAPE_BIN " --data-dir " + data.string(),
      &out);
  std::error_code ec;
  fs::remove_all(data, ec);
  EXPECT_EQ(rc, 2);
  EXPECT_EQ(out, "no display: run with --headless (or set DISPLAY)\n");
}

}  // namespace
