// Drawing, checked on headless shots: masks clip exactly where the hit test does, sheets show
// their chip, big pictures tile without seams, colours multiply, texts align and wrap, and a
// focused field blinks its caret.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>
#include <cmath>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>

#include "engine/backend/backend.hpp"
#include "engine/backend/draw/blend.hpp"
#include "engine/backend/draw/painter.hpp"
#include "engine/backend/draw/picture_rows.hpp"
#include "engine/backend/draw/stretch.hpp"
#include "engine/backend/draw/text.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/system_fonts.hpp"
#include "engine/sys/dump.hpp"
#include "engine/sys/settings.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input.hpp"
#include "shot_support.hpp"
#include "support/harness.hpp"

namespace {
namespace fs = std::filesystem;
using engine::Object;
using engine::Vec2;
using testing_support::Harness;
using testing_support::Rgb;
using testing_support::Shot;

const Rgb kBackground{26, 26, 38};  // the fixtures' background (0.1, 0.1, 0.15)
const Rgb kRed{230, 40, 40}, kGreen{40, 200, 60}, kBlue{40, 60, 220}, kYellow{240, 220, 40};

std::string draw_fixtures() { return testing_support::fixtures_dir() + "/draw"; }

class DrawTest : public ::testing::Test {
 protected:
  void open(const std::string& content, const std::string& scene, int w, int h) {
    // The old harness clears the world when it goes, so it must go before the new one loads.
    backend_.reset();
    harness_.reset();
    harness_ = std::make_unique<Harness>(content, scene, w, h);
    backend_ = engine::backend::make_headless({w, h, false});
    harness_->frames(1);
  }
  void TearDown() override {
    backend_.reset();
    harness_.reset();
    engine::draw::set_tile_limit(0);
    engine::draw::set_parts_limit(0);
  }
  Shot shot() {
    std::string path = (fs::path(harness_->data_dir()) / ("shot" + std::to_string(shots_++) + ".png")).string();
    std::string error;
    EXPECT_TRUE(backend_->save_shot(path, &error)) << error;
    return Shot(path);
  }
  Object& object(const std::string& path) {
    Object* o = harness_->find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  // A point given in canvas units from the centre of an object, in screen pixels.
  Vec2 at(const std::string& path, float dx = 0, float dy = 0) {
    Object& o = object(path);
    Vec2 c = o.world_rect().center();
    float s = o.parent() ? o.parent()->world_scale().x : 1;
    return {c.x + dx * s, c.y + dy * s};
  }
  std::string temp_content() {
    fs::path dir = fs::temp_directory_path() / ("escape-draw-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir / "Scenes");
    fs::create_directories(dir / "Pictures");
    temp_dirs_.push_back(dir);
    return dir.string();
  }
  ~DrawTest() override {
    std::error_code ec;
    for (auto& d : temp_dirs_) fs::remove_all(d, ec);
  }

  std::unique_ptr<Harness> harness_;
  std::unique_ptr<engine::backend::Backend> backend_;
  int shots_ = 0;
  std::vector<fs::path> temp_dirs_;
};

void write_file(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Every pixel shows the graphic that a tap at its centre would reach: masks (nested ones too)
// clip drawing exactly as they clip the hit test, later siblings lie on top, and inactive,
// faded-out and destroy-pending objects are neither drawn nor hit. The mask edges fall between
// pixel centres at this scale (1.5), where an off-by-one clip would show.
TEST_F(DrawTest, EveryPixelShowsWhatTheHitTestReaches) {
  open(draw_fixtures(), "Masks", 600, 450);
  object("Faded").group_alpha = 0;
  const Vec2 doomed = at("Doomed");
  object("Doomed").destroy();  // pending until the end of the frame
  Shot s = shot();
  ASSERT_TRUE(s.ok());

  int mismatches = 0;
  std::string first;
  for (int y = 0; y < 450; ++y)
    for (int x = 0; x < 600; ++x) {
      engine::Graphic* g = engine::ui::hit_test({x + 0.5f, y + 0.5f});
      Rgb expected = g ? testing_support::to_rgb(g->color) : Rgb{0, 0, 0};
      if (testing_support::distance(s.at(x, y), expected) > 1 && mismatches++ == 0)
        first = "at (" + std::to_string(x) + ", " + std::to_string(y) + ") drawn " +
                testing_support::to_string(s.at(x, y)) + ", the hit test reaches " +
                (g ? g->object().name() : "nothing");
    }
  EXPECT_EQ(mismatches, 0) << first;

  // The scene does set up each case.
  const Rgb spill{51, 153, 51}, inner_spill{230, 204, 26}, over{26, 179, 204}, below{128, 77, 230};
  EXPECT_EQ(s.at(at("Outer/Spill", -60, 0)), kBackground) << "the spill outside its mask";
  EXPECT_EQ(s.at(at("Outer", -40, 0)), spill);
  EXPECT_EQ(s.at(at("Outer/Inner")), inner_spill);
  EXPECT_NE(s.at(at("Outer/Inner", 30, 20)), inner_spill) << "inside the inner mask, outside the outer one";
  EXPECT_EQ(s.at(at("Over", -20, -20)), over) << "where the later sibling overlaps the earlier";
  EXPECT_EQ(s.at(at("Below")), below) << "under a graphic with an empty mesh";
  EXPECT_EQ(s.at(doomed), kBackground);
  EXPECT_EQ(s.at(at("Faded")), kBackground);
}

struct ChipCase {
  const char* window;
  float dx;  // canvas units from the window's centre
  Rgb expected;
};

// A sheet in its window shows one chip: moved, scaled, mirrored, tinted; nothing of it outside,
// and nothing of the neighbouring chips blended into its edges (the sheet is scaled up 3x here).
TEST_F(DrawTest, SheetsShowTheChipTheirPositionSelects) {
  open(draw_fixtures(), "Chips", 600, 450);
  Shot s = shot();
  ASSERT_TRUE(s.ok());
  const ChipCase cases[] = {
      {"Window", 0, kGreen},
      {"Window", -45, kGreen},
      {"Window", 45, kGreen},
      {"Window", -55, kBackground},
      {"Window", 55, kBackground},  // the sheet goes on; its window ends
      {"HalfWindow", 0, kBlue},
      {"HalfWindow", -35, kGreen},
      {"HalfWindow", 35, kYellow},
      {"MirrorWindow", 25, kGreen},
      {"MirrorWindow", -25, kBlue},  // unmirrored: blue right, green left
      {"TintWindow", 0, Rgb{120, 110, 20}},
      // The outermost columns inside a window whose edges lie on chip edges.
      {"Window", -49.8f, kGreen},
      {"Window", 49.8f, kGreen},
      {"TintWindow", -49.8f, Rgb{120, 110, 20}},
  };
  for (const ChipCase& c : cases)
    EXPECT_LE(testing_support::distance(s.at(at(c.window, c.dx)), c.expected), 2)
        << c.window << " at " << c.dx << ": " << testing_support::to_string(s.at(at(c.window, c.dx)));
  // A picture file that does not exist: a plain rectangle of the image's colour.
  EXPECT_EQ(s.at(at("NoPicture")), (Rgb{204, 26, 153}));
}

// A picture larger than the tile limit is drawn from tiles: at 1:1 every pixel lands where the
// picture has it, and scaled the tiles meet without a gap or a visible seam.
TEST_F(DrawTest, LargePicturesAreTiledSeamlessly) {
  std::string dir = temp_content();
  ASSERT_TRUE(testing_support::write_png(dir + "/Pictures/code.png", 300, 700, [](int x, int y) {
    return Rgb{x % 256, y % 256, 77 + x / 256 + 2 * (y / 256)};
  }));
  ASSERT_TRUE(testing_support::write_png(dir + "/Pictures/smooth.png", 300, 700, [](int x, int y) {
    return Rgb{x * 255 / 299, y * 255 / 699, (x + y) * 255 / 998};
  }));
  auto scene = [&](const char* picture, float scale) {
    return std::string(R"({"objects": [{"name": "MainCanvas", "size": [320, 720],
      "components": [{"type": "Canvas", "reference": [320, 720]}],
      "children": [{"name": "Sheet", "pos": [0.3, -0.2], "size": [300, 700], "scale": [)") +
           std::to_string(scale) + ", " + std::to_string(scale) + R"(],
        "components": [{"type": "Image", "picture": "Pictures/)" +
           picture + R"("}]}]}]})";
  };
  write_file(dir + "/Scenes/Exact.json", scene("code", 1));
  write_file(dir + "/Scenes/Scaled.json", scene("smooth", 0.77f));

  engine::draw::set_tile_limit(128);
  open(dir, "Exact", 320, 720);
  Shot tiled = shot();
  ASSERT_TRUE(tiled.ok());
  // The sheet's rect runs from x 10.3 to 310.3 and y 9.8 to 709.8: pixel centres 10..309, 10..709.
  int wrong = 0;
  std::string first;
  for (int py = 0; py < 700; ++py)
    for (int px = 0; px < 300; ++px) {
      Rgb want{px % 256, py % 256, 77 + px / 256 + 2 * (py / 256)};
      Rgb got = tiled.at(10 + px, 709 - py);
      if (got != want && wrong++ == 0)
        first = "picture pixel (" + std::to_string(px) + ", " + std::to_string(py) + ") shows " +
                testing_support::to_string(got);
    }
  EXPECT_EQ(wrong, 0) << first;

  open(dir, "Scaled", 320, 720);
  Shot scaled_tiles = shot();
  engine::draw::set_tile_limit(0);
  open(dir, "Scaled", 320, 720);
  Shot scaled_whole = shot();
  ASSERT_TRUE(scaled_tiles.ok() && scaled_whole.ok());
  int worst = 0;
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 320; ++x)
      worst = std::max(worst, testing_support::distance(scaled_tiles.at(x, y), scaled_whole.at(x, y)));
  EXPECT_LE(worst, 6) << "tiles and the whole picture differ by more than filtering at a seam";
}

// A large picture is decoded by parts, and only where it shows: a sheet three rooms tall seen
// through a window one room tall holds the tiles of that room, every pixel where a whole decode
// puts it, and a file cut short before that room is a plain rectangle.
TEST_F(DrawTest, LargePicturesAreDecodedOnlyWhereTheyShow) {
  std::string dir = temp_content();
  auto colour = [](int x, int y) { return Rgb{x % 256, y % 256, 77 + x / 256 + 2 * (y / 256)}; };
  ASSERT_TRUE(testing_support::write_png(dir + "/Pictures/rooms.png", 600, 900, colour));
  {
    std::ifstream in(dir + "/Pictures/rooms.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(dir + "/Pictures/cut.png", std::ios::binary) << bytes.substr(0, bytes.size() / 4);
  }
  auto scene = [&](const char* picture) {
    return std::string(R"({"objects": [{"name": "MainCanvas", "size": [600, 300],
      "components": [{"type": "Canvas", "reference": [600, 300]}],
      "children": [{"name": "Window", "size": [600, 300], "components": [{"type": "Mask"}],
        "children": [{"name": "Sheet", "size": [600, 900],
          "components": [{"type": "Image", "picture": "Pictures/)") +
           picture + R"("}]}]}]}]})";
  };
  write_file(dir + "/Scenes/Rooms.json", scene("rooms"));
  write_file(dir + "/Scenes/Cut.json", scene("cut"));
  auto held_mib = [] { return engine::dump::providers()["pictures"]["mib"].get<double>(); };

  open(dir, "Rooms", 600, 300);
  Shot whole = shot();
  ASSERT_TRUE(whole.ok());
  const double whole_mib = held_mib();
  EXPECT_GE(whole_mib, 2.0);  // 600 x 900 pixels

  engine::draw::set_parts_limit(1);
  open(dir, "Rooms", 600, 300);
  Shot parts = shot();
  ASSERT_TRUE(parts.ok());
  int wrong = 0;
  std::string first;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 600; ++x) {
      const Rgb want = colour(x, 599 - y);  // the middle room: rows 300 to 599 (y counts upward)
      if ((parts.at(x, y) != want || whole.at(x, y) != want) && wrong++ == 0)
        first = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") shows " +
                testing_support::to_string(parts.at(x, y)) + " by parts, " +
                testing_support::to_string(whole.at(x, y)) + " whole";
    }
  EXPECT_EQ(wrong, 0) << first;
  // Rows 256 to 767 of tiles 256 pixels high, and the file's bytes.
  EXPECT_LT(held_mib(), 1.4) << "whole: " << whole_mib;

  open(dir, "Cut", 600, 300);
  Shot cut = shot();
  ASSERT_TRUE(cut.ok());
  EXPECT_EQ(cut.at(300, 150), (Rgb{255, 255, 255})) << "a plain rectangle of the image's colour";
}

// A picture with clear, solid and partly transparent parts (a frame round an empty middle) is
// drawn a run of squares at a time: every pixel still shows what one blend of the whole gives,
// at its own size and from a scaled copy, plain, faded and tinted, reaching past the screen.
TEST_F(DrawTest, PicturesWithTransparentPartsBlendExactlyOverWhatLiesBelow) {
  std::string dir = temp_content();
  auto bg = [](int x, int y) { return Rgb{x * 3 % 256, y * 11 % 256, 200}; };
  auto colour = [](int x, int y) { return Rgb{x * 7 % 256, y * 5 % 256, 90}; };
  auto alpha = [](int x, int y) {
    if (x == 100 && y == 50) return 1;  // one faint pixel in an otherwise clear square
    if (x == 130 && y == 20) return 254;
    if (x < 20 || x >= 180 || y < 20 || y >= 80) return 255;
    return x < 45 ? 128 : 0;
  };
  ASSERT_TRUE(testing_support::write_png(dir + "/Pictures/bg.png", 300, 200, bg));
  ASSERT_TRUE(testing_support::write_png(dir + "/Pictures/frame.png", 200, 100, colour, alpha));
  ASSERT_TRUE(testing_support::write_png(
      dir + "/Pictures/ring.png", 200, 100, [](int, int) { return kRed; },
      [](int x, int y) { return x < 40 || x >= 160 || y < 40 || y >= 60 ? 255 : 0; }));
  // The frame runs from x -90 to 110: its left 90 columns lie off the screen.
  write_file(dir + "/Scenes/Frame.json", R"({"objects": [{"name": "MainCanvas", "size": [300, 200],
    "components": [{"type": "Canvas", "reference": [300, 200]}], "children": [
      {"name": "Back", "size": [300, 200], "components": [{"type": "Image", "picture": "Pictures/bg"}]},
      {"name": "Frame", "pos": [-140, 0], "size": [200, 100], "components": [{"type": "Image", "picture": "Pictures/frame"}]},
      {"name": "Ring", "pos": [60, 0], "size": [200, 100], "scale": [1.5, 1.5], "active": false,
       "components": [{"type": "Image", "picture": "Pictures/ring"}]}]}]})");
  open(dir, "Frame", 300, 200);

  const engine::Color tints[] = {{1, 1, 1, 1}, {1, 1, 1, 0.5f}, {1, 0.5f, 0.25f, 1}};
  for (const engine::Color& tint : tints) {
    object("MainCanvas/Frame").get<engine::Image>()->color = tint;
    Shot s = shot();
    ASSERT_TRUE(s.ok());
    int wrong = 0;
    std::string first;
    for (int sy = 50; sy < 150; ++sy)
      for (int sx = 0; sx < 110; ++sx) {
        const int px = sx + 90, py = 149 - sy;
        const double a = alpha(px, py) / 255.0 * tint.a;
        const Rgb c = colour(px, py), b = bg(sx, 199 - sy);
        auto mix = [a](int src, float t, int under) {
          return static_cast<int>(std::lround(src * t * a + under * (1 - a)));
        };
        const Rgb want{mix(c.r, tint.r, b.r), mix(c.g, tint.g, b.g), mix(c.b, tint.b, b.b)};
        const Rgb got = s.at(sx, sy);
        if (testing_support::distance(got, want) > 2 && wrong++ == 0)
          first = "(" + std::to_string(px) + ", " + std::to_string(py) + ") shows " + testing_support::to_string(got) +
                  " for " + testing_support::to_string(want);
      }
    EXPECT_EQ(wrong, 0) << "tint " << tint.r << " " << tint.g << " " << tint.b << " " << tint.a << ": " << first;
  }

  // Scaled 1.5x (from a copy made to that size): the middle shows what lies below unchanged.
  object("MainCanvas/Frame").set_active(false);
  object("MainCanvas/Ring").set_active(true);
  Shot s = shot();
  ASSERT_TRUE(s.ok());
  // The ring spans x 60 to 360 and y 25 to 175: its clear middle x 120 to 300, y 85 to 115.
  for (int sy : {92, 100, 108})
    for (int sx : {130, 200, 290}) EXPECT_EQ(s.at(sx, sy), bg(sx, 199 - sy)) << sx << ", " << sy;
  for (auto [sx, sy] : {std::pair{70, 100}, {110, 100}, {200, 40}, {200, 165}, {290, 50}})
    EXPECT_EQ(s.at(sx, sy), kRed) << sx << ", " << sy;
}

struct CloseZoomCase {
  const char* name;
  float scale_x, scale_y;  // far beyond the screen: every case reaches past all four edges
  float x, y;              // position on the canvas
  bool masked;             // inside a small masked window too
};

// A picture blown up far past the screen (a close zoom) shows, at every screen pixel, the part
// of the picture under it: the painter hands SDL only what shows, and the source with it.
TEST_F(DrawTest, CloseZoomsShowThePartOfThePictureUnderEachPixel) {
  std::string dir = temp_content();
  // 6 x 4 blocks of 10 x 10 pixels, each its own colour.
  auto block = [](int bx, int by) { return Rgb{40 + 35 * bx, 40 + 50 * by, 200 - 20 * bx - 15 * by}; };
  ASSERT_TRUE(testing_support::write_png(dir + "/Pictures/blocks.png", 60, 40,
                                         [&](int x, int y) { return block(x / 10, y / 10); }));
  const CloseZoomCase cases[] = {
      {"plain", 23.7f, 23.7f, -31.3f, 17.9f, false},
      {"mirrored", -23.7f, 23.7f, 44.6f, -12.2f, false},
      {"upside down", 17.1f, -29.3f, 5.5f, 3.25f, false},
      {"in a window", 31.9f, 31.9f, 60.4f, -80.8f, true},
  };
  const int width = 400, height = 300;
  for (const CloseZoomCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string image = std::string(R"({"name": "Zoom", "pos": [)") + std::to_string(c.x) + ", " +
                              std::to_string(c.y) + R"(], "size": [60, 40], "scale": [)" + std::to_string(c.scale_x) +
                              ", " + std::to_string(c.scale_y) +
                              R"(], "components": [{"type": "Image", "picture": "Pictures/blocks"}]})";
    const std::string child = c.masked ? std::string(R"({"name": "Window", "pos": [-20, 10], "size": [150, 90],
        "components": [{"type": "Mask"}], "children": [)") +
                                             image + "]}"
                                       : image;
    write_file(dir + "/Scenes/Zoom.json", R"({"objects": [{"name": "MainCanvas", "size": [400, 300],
      "components": [{"type": "Canvas", "reference": [400, 300]}], "children": [)" +
                                              child + "]}]}");
    open(dir, "Zoom", width, height);
    Shot s = shot();
    ASSERT_TRUE(s.ok());
    const Object& zoom = object(c.masked ? "MainCanvas/Window/Zoom" : "MainCanvas/Zoom");
    const engine::Vec3 p = zoom.world_position(), sc = zoom.world_scale();
    const engine::WorldRect window =
        c.masked ? object("MainCanvas/Window").world_rect() : engine::WorldRect{0, 0, 400, 300};
    int checked = 0, wrong = 0;
    std::string first;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const float cx = x + 0.5f, cy = y + 0.5f;
        const bool inside = cx >= window.min_x && cx < window.max_x && cy >= window.min_y && cy < window.max_y;
        // The picture pixel under this one, and how far it lies from its block's edges.
        const float u = (cx - p.x) / sc.x + 30, v = 20 - (cy - p.y) / sc.y;
        const float margin = 1.5f;  // picture pixels: the filter blends neighbours near an edge
        const bool clear = std::fmod(u, 10.0f) > margin && std::fmod(u, 10.0f) < 10 - margin &&
                           std::fmod(v, 10.0f) > margin && std::fmod(v, 10.0f) < 10 - margin;
        if (inside && !clear) continue;
        const Rgb want = inside ? block(static_cast<int>(u) / 10, static_cast<int>(v) / 10) : Rgb{0, 0, 0};
        ++checked;
        if (testing_support::distance(s.at(x, y), want) > 2 && wrong++ == 0)
          first = "at (" + std::to_string(x) + ", " + std::to_string(y) + ") drawn " +
                  testing_support::to_string(s.at(x, y)) + ", expected " + testing_support::to_string(want);
      }
    EXPECT_GT(checked, width * height / 4);
    EXPECT_EQ(wrong, 0) << first;
  }
}

struct StillCase {
  const char* change;
  std::function<void(Object& canvas)> apply;
};

// A window draws a frame only when its signature differs from the last one drawn: every change
// that shows must change it, and a frame with no change must not.
TEST_F(DrawTest, EveryVisibleChangeChangesTheFrameSignature) {
  const StillCase cases[] = {
      {"a sheet moved one pixel", [](Object& c) { c.find_child("Window/Sheet")->local_position.x += 1; }},
      {"a colour", [](Object& c) { c.find_child("Background")->get<engine::Image>()->color.g *= 0.5f; }},
      {"an object switched off", [](Object& c) { c.find_child("HalfWindow")->set_active(false); }},
      {"a group alpha", [](Object& c) { c.find_child("TintWindow")->group_alpha = 0.5f; }},
      {"a scale", [](Object& c) { c.find_child("MirrorWindow/Sheet")->local_scale.x = 1; }},
      {"a mask resized", [](Object& c) { c.find_child("Window")->size.x -= 4; }},
      {"another picture",
       [](Object& c) {
         auto* i = c.find_child("NoPicture")->get<engine::Image>();
         i->set_picture(c.find_child("Window/Sheet")->get<engine::Image>()->picture);
       }},
      {"a new text",
       [](Object& c) {
         Object& t = c.add_child("Label");
         t.size = {200, 40};
         t.add<engine::Text>().text = "still";
       }},
      {"a pressed button",
       [](Object& c) {
         c.find_child("NoPicture")->add<engine::Button>().pointer_down({engine::PointerEvent::Kind::kDown, {}, 0});
       }},
  };
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(renderer, nullptr);
  {
    engine::draw::Painter painter(renderer);
    for (const StillCase& c : cases) {
      open(draw_fixtures(), "Chips", 600, 450);
      const engine::World& world = engine::World::get();
      const std::uint64_t before = painter.signature(world, 600, 450);
      harness_->frames(3);
      EXPECT_EQ(painter.signature(world, 600, 450), before) << "frames without a change: " << c.change;
      c.apply(object("MainCanvas"));
      EXPECT_NE(painter.signature(world, 600, 450), before) << c.change;
    }
    EXPECT_NE(painter.signature(engine::World::get(), 600, 450), painter.signature(engine::World::get(), 601, 450))
        << "a resized screen";
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

// Decoded pictures stay within their budget: the least recently shown go first, those of the
// frame being drawn never, and one shown again is decoded again. The state dump shows the
// figures.
TEST_F(DrawTest, PicturesKeptStayWithinTheBudgetLeastRecentlyShownFirst) {
  std::string dir = temp_content();
  const Rgb colours[] = {kRed, kGreen, kBlue};
  std::string children;
  for (int i = 0; i < 3; ++i) {
    // 400 x 300 pixels: 0.46 MiB decoded.
    ASSERT_TRUE(testing_support::write_png(dir + "/Pictures/p" + std::to_string(i) + ".png", 400, 300,
                                           [&](int, int) { return colours[i]; }));
    children += std::string(i ? "," : "") + R"({"name": "P)" + std::to_string(i) +
                R"(", "size": [400, 300], "components": [{"type": "Image", "picture": "Pictures/p)" +
                std::to_string(i) + R"("}]})";
  }
  write_file(dir + "/Scenes/Three.json", R"({"objects": [{"name": "MainCanvas", "size": [400, 300],
    "components": [{"type": "Canvas", "reference": [400, 300]}], "children": [)" +
                                             children + "]}]}");
  open(dir, "Three", 400, 300);
  // Each picture holds 0.46 MiB: two fit.
  engine::settings::set(engine::settings::kPictureBudget, "1");  // for the painter of the first shot
  auto show_only = [&](std::vector<int> shown) {
    for (int i = 0; i < 3; ++i)
      object("MainCanvas/P" + std::to_string(i)).set_active(std::find(shown.begin(), shown.end(), i) != shown.end());
    return shot().at(200, 150);
  };
  auto figures = [] { return engine::dump::providers()["pictures"]; };

  EXPECT_EQ(show_only({0, 1, 2}), kBlue);
  EXPECT_EQ(figures()["kept"], 3) << "the frame's own pictures stay, over the budget";
  EXPECT_GE(figures()["peakMib"].get<double>(), 1.3);
  EXPECT_EQ(show_only({0}), kRed);
  EXPECT_EQ(figures()["kept"], 2) << "the least recently shown go until the rest fit";
  EXPECT_EQ(show_only({1}), kGreen);
  EXPECT_EQ(show_only({2}), kBlue);
  EXPECT_LE(figures()["mib"].get<double>(), 1.0);
  EXPECT_EQ(figures()["budgetMib"].get<double>(), 1.0);
  const int decoded = figures()["decoded"];  // P1 and P2 are kept now
  EXPECT_EQ(show_only({1}), kGreen);
  EXPECT_EQ(figures()["decoded"], decoded);
  EXPECT_EQ(show_only({0}), kRed) << "decoded again, in place of P2";
  EXPECT_EQ(figures()["decoded"], decoded + 1);
  EXPECT_EQ(show_only({1}), kGreen);
  EXPECT_EQ(figures()["decoded"], decoded + 1) << "P1 stayed: it was shown more recently than P2";
  EXPECT_EQ(show_only({2}), kBlue);
  EXPECT_EQ(figures()["decoded"], decoded + 2);
  EXPECT_GE(figures()["evicted"].get<int>(), 3);
  engine::settings::reset();
}

// Only pictures that a frame shows are decoded; one that cannot be decoded is a plain rectangle.
TEST_F(DrawTest, PicturesAreDecodedWhenShownAndBrokenOnesArePlain) {
  std::string dir = temp_content();
  write_file(dir + "/Pictures/broken.png", "not a picture");
  write_file(dir + "/Scenes/Broken.json", R"({"objects": [{"name": "MainCanvas", "size": [200, 100],
    "components": [{"type": "Canvas", "reference": [200, 100]}],
    "children": [{"name": "Broken", "pos": [0, -1000], "size": [40, 40],
      "components": [{"type": "Image", "picture": "Pictures/broken", "color": [0.2, 0.4, 0.6, 1]}]}]}]})");
  open(dir, "Broken", 200, 100);
  harness_->log_lines();
  shot();
  for (auto& line : harness_->log_lines()) EXPECT_EQ(line.find("broken"), std::string::npos) << line;

  object("MainCanvas/Broken").local_position = {0, 0, 0};
  Shot s = shot();
  EXPECT_EQ(s.at(at("MainCanvas/Broken")), (Rgb{51, 102, 153}));
  bool logged = false;
  for (auto& line : harness_->log_lines()) logged = logged || line.find("Pictures/broken") != std::string::npos;
  EXPECT_TRUE(logged);
}

struct TintCase {
  const char* name;
  engine::Color color;
  float parent_alpha;
  enum { kPlain, kButton, kPressed, kDisabled } control;
  Rgb expected;  // over the background
};

// The drawn colour is the image's colour times the group alpha of every ancestor times the
// tint of a control on the same object.
TEST_F(DrawTest, ColourMultipliesGroupAlphaAndControlTint) {
  const engine::Color c{0.8f, 0.4f, 0.2f, 1};
  auto over_bg = [](float r, float g, float b, float a) {
    auto mix = [a](float v, int bg) { return static_cast<int>(std::lround(v * 255 * a + bg * (1 - a))); };
    return Rgb{mix(r, kBackground.r), mix(g, kBackground.g), mix(b, kBackground.b)};
  };
  const TintCase cases[] = {
      {"plain", c, 1, TintCase::kPlain, Rgb{204, 102, 51}},
      {"colour alpha", {0.8f, 0.4f, 0.2f, 0.5f}, 1, TintCase::kPlain, over_bg(0.8f, 0.4f, 0.2f, 0.5f)},
      {"parent group alpha", c, 0.5f, TintCase::kPlain, over_bg(0.8f, 0.4f, 0.2f, 0.5f)},
      {"both alphas", {0.8f, 0.4f, 0.2f, 0.5f}, 0.5f, TintCase::kPlain, over_bg(0.8f, 0.4f, 0.2f, 0.25f)},
      {"idle button", c, 1, TintCase::kButton, Rgb{204, 102, 51}},
      {"pressed button", c, 1, TintCase::kPressed, over_bg(0.8f * 0.78f, 0.4f * 0.78f, 0.2f * 0.78f, 1)},
      {"disabled button", c, 1, TintCase::kDisabled, over_bg(0.8f * 0.78f, 0.4f * 0.78f, 0.2f * 0.78f, 0.5f)},
  };
  open(draw_fixtures(), "Chips", 400, 300);
  Object& canvas = object("MainCanvas");
  float x = -150;
  for (const TintCase& k : cases) {
    Object& parent = canvas.add_child(std::string("Probe ") + k.name);
    parent.local_position = {x, 135, 0};
    parent.size = {20, 20};
    parent.group_alpha = k.parent_alpha;
    Object& o = parent.add_child("Chip");
    o.size = {20, 20};
    o.add<engine::Image>().color = k.color;
    if (k.control != TintCase::kPlain) {
      auto& b = o.add<engine::Button>();
      if (k.control == TintCase::kDisabled) b.set_interactable(false);
      if (k.control == TintCase::kPressed) b.pointer_down({engine::PointerEvent::Kind::kDown, {}, 0});
    }
    x += 40;
  }
  Shot s = shot();
  for (const TintCase& k : cases) {
    Rgb got = s.at(at(std::string("MainCanvas/Probe ") + k.name + "/Chip"));
    EXPECT_LE(testing_support::distance(got, k.expected), 2)
        << k.name << ": " << testing_support::to_string(got) << " for " << testing_support::to_string(k.expected);
  }
}

// The bounding box of bright pixels inside a screen rectangle.
struct Ink {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  bool any() const { return x1 >= 0; }
  int width() const { return x1 - x0 + 1; }
  int height() const { return y1 - y0 + 1; }
};
Ink ink_in(const Shot& s, const engine::WorldRect& r, int margin = 4) {
  Ink ink;
  for (int y = static_cast<int>(r.min_y) - margin; y < static_cast<int>(r.max_y) + margin; ++y)
    for (int x = static_cast<int>(r.min_x) - margin; x < static_cast<int>(r.max_x) + margin; ++x) {
      Rgb p = s.at(x, y);
      if (p.r + p.g + p.b < 3 * 128) continue;
      ink.x0 = std::min(ink.x0, x), ink.x1 = std::max(ink.x1, x);
      ink.y0 = std::min(ink.y0, y), ink.y1 = std::max(ink.y1, y);
    }
  return ink;
}

TEST_F(DrawTest, TextsAlignWrapAndFollowTheCanvasScale) {
  open(draw_fixtures(), "Texts", 400, 300);
  Shot s = shot();
  auto rect = [&](const char* name) { return object(std::string("MainCanvas/") + name).world_rect(); };

  engine::WorldRect left = rect("Left"), right = rect("Right");
  Ink l = ink_in(s, left), r = ink_in(s, right);
  ASSERT_TRUE(l.any() && r.any());
  EXPECT_LE(l.x0 - left.min_x, 4);
  EXPECT_LT(l.x1, left.center().x);
  EXPECT_LE(right.max_x - r.x1, 4);
  EXPECT_GT(r.x0, right.center().x);
  EXPECT_EQ(l.width(), r.width());

  engine::WorldRect wrapped = rect("Wrapped");
  Ink w = ink_in(s, wrapped, 0);
  EXPECT_LE(w.width(), wrapped.max_x - wrapped.min_x);
  EXPECT_GE(w.height(), 3 * 20) << "five words in a narrow rect take at least three lines";
  EXPECT_LE(wrapped.max_y - w.y1, 8) << "aligned to the top";

  engine::WorldRect lines = rect("Lines");
  Ink n = ink_in(s, lines, 0);
  EXPECT_GE(n.height(), 2 * 20) << "three lines from line breaks";
  EXPECT_LE(std::abs((n.y0 + n.y1) / 2.0f - lines.center().y), 6) << "centred vertically";

  // Twice the canvas scale, twice the glyphs.
  open(draw_fixtures(), "Texts", 800, 600);
  Ink big = ink_in(shot(), rect("Left"));
  EXPECT_NEAR(static_cast<float>(big.height()) / static_cast<float>(l.height()), 2.0f, 0.2f);
}

TEST_F(DrawTest, FocusedFieldBlinksACaretAfterItsText) {
  open(draw_fixtures(), "Texts", 400, 300);
  engine::WorldRect field = object("MainCanvas/Field").world_rect();
  Ink idle = ink_in(shot(), field, 0);
  ASSERT_TRUE(idle.any());

  auto* input = object("MainCanvas/Field").get<engine::InputField>();
  input->focus();
  // A caret: a bright column of about a line's height just right of the text's ink.
  auto caret_shown = [&](const Shot& s, int text_end) {
    for (int x = text_end + 1; x <= text_end + 6; ++x) {
      int tall = 0;
      for (int y = static_cast<int>(field.min_y); y < static_cast<int>(field.max_y); ++y) {
        Rgb p = s.at(x, y);
        tall += p.r + p.g + p.b >= 3 * 128;
      }
      if (tall >= 15) return true;
    }
    return false;
  };
  EXPECT_TRUE(caret_shown(shot(), idle.x1)) << "on when the field takes the focus";
  harness_->frames(36);  // 0.6 s: the off half of the blink
  EXPECT_FALSE(caret_shown(shot(), idle.x1));
  harness_->frames(30);
  EXPECT_TRUE(caret_shown(shot(), idle.x1));
  harness_->frames(36);
  input->type_text("d");  // typing shows the caret at once, after the new text
  Shot typed = shot();
  Ink with_d = ink_in(typed, field, 0);
  EXPECT_GT(with_d.x1, idle.x1 + 6);
  input->backspace();
  EXPECT_TRUE(caret_shown(shot(), idle.x1));
  input->blur();
  EXPECT_FALSE(caret_shown(shot(), idle.x1));
}

// Texts the game's font has no glyphs for come from a system font: two different characters
// then differ on screen, where the game's font alone draws the same box for both. A glyph
// of another font sits on the same line as the text around it.
TEST_F(DrawTest, CharactersTheFontLacksComeFromASystemFont) {
  std::string dir = temp_content();
  write_file(dir + "/Scenes/Cjk.json", R"({"objects": [{"name": "MainCanvas", "size": [400, 300],
    "components": [{"type": "Canvas", "reference": [400, 300]}],
    "children": [
      {"name": "Background", "size": [400, 300], "components": [{"type": "Image", "color": [0, 0, 0, 1]}]},
      {"name": "Sun", "pos": [-100, 80], "size": [100, 80], "components": [{"type": "Text", "text": "\u65e5", "font_size": 48}]},
      {"name": "Book", "pos": [100, 80], "size": [100, 80], "components": [{"type": "Text", "text": "\u672c", "font_size": 48}]},
      {"name": "Latin", "pos": [0, -60], "size": [300, 80], "components": [{"type": "Text", "text": "Ab", "font_size": 48, "align": "left"}]},
      {"name": "Mixed", "pos": [0, -60], "size": [300, 80], "components": [{"type": "Text", "text": "Ab\u65e5", "font_size": 48, "align": "left"}]}]}]})");
  // The ink of one text, cut to its bounding box, as rows of on/off pixels.
  auto glyph = [&](const Shot& s, const char* name) {
    const engine::WorldRect r = object(std::string("MainCanvas/") + name).world_rect();
    const Ink ink = ink_in(s, r, 0);
    std::vector<std::string> rows;
    for (int y = ink.y0; y <= ink.y1; ++y) {
      rows.emplace_back();
      for (int x = ink.x0; x <= ink.x1; ++x) {
        const Rgb p = s.at(x, y);
        rows.back() += p.r + p.g + p.b >= 3 * 128 ? '#' : '.';
      }
    }
    return rows;
  };
  auto shot_without = [&](const char* hidden) {
    object(std::string("MainCanvas/") + hidden).set_active(false);
    Shot s = shot();
    object(std::string("MainCanvas/") + hidden).set_active(true);
    return s;
  };

  open(dir, "Cjk", 400, 300);
  harness_->platform().system_fonts = engine::platform::font_files_in(engine::platform::font_folders());
  engine::settings::set(engine::settings::kSystemFonts, "false");
  Shot boxes = shot_without("Mixed");
  ASSERT_FALSE(glyph(boxes, "Sun").empty());
  EXPECT_EQ(glyph(boxes, "Sun"), glyph(boxes, "Book")) << "the game's font alone: the same box";

  open(dir, "Cjk", 400, 300);
  harness_->platform().system_fonts = engine::platform::font_files_in(engine::platform::font_folders());
  Shot drawn = shot_without("Mixed");
  ASSERT_FALSE(glyph(drawn, "Sun").empty());
  EXPECT_NE(glyph(drawn, "Sun"), glyph(drawn, "Book"));
  EXPECT_NE(glyph(drawn, "Sun"), glyph(boxes, "Sun"));
  bool logged = false;
  for (auto& line : harness_->log_lines()) logged = logged || line.find("no font has a glyph") != std::string::npos;
  EXPECT_FALSE(logged);

  // "Ab" followed by the character: the same "Ab", then more ink to its right, on its line.
  const engine::WorldRect line = object("MainCanvas/Latin").world_rect();
  const Ink latin = ink_in(shot_without("Mixed"), line, 0), mixed = ink_in(shot_without("Latin"), line, 0);
  EXPECT_EQ(mixed.x0, latin.x0);
  EXPECT_GT(mixed.x1, latin.x1 + 20);
  EXPECT_LT(mixed.height(), 2 * latin.height()) << "one line";
  EXPECT_LE(std::abs(mixed.y0 - latin.y0), 6) << "on the same baseline";
}

// A control's label too long for it shrinks until it fits, down to the legible floor, where a
// word still too long is broken; a plain text is never shrunk.
TEST_F(DrawTest, ALabelTooLongForItsButtonShrinksToFit) {
  std::string dir = temp_content();
  auto button = [](const char* name, int x, int y, int w, const char* text) {
    return std::string(R"({"name": ")") + name + R"(", "pos": [)" + std::to_string(x) + ", " + std::to_string(y) +
           R"(], "size": [)" + std::to_string(w) + R"(, 50],
      "components": [{"type": "Image", "color": [0.2, 0.2, 0.2, 1]}, {"type": "Button"}],
      "children": [{"name": "Text", "size": [)" +
           std::to_string(w) + R"(, 50],
        "components": [{"type": "Text", "text": ")" +
           text + R"(", "font_size": 40}]}]})";
  };
  write_file(dir + "/Scenes/Labels.json", R"({"objects": [{"name": "MainCanvas", "size": [600, 400],
    "components": [{"type": "Canvas", "reference": [600, 400]}],
    "children": [
      {"name": "Background", "size": [600, 400], "components": [{"type": "Image", "color": [0, 0, 0, 1]}]},
      )" + button("Fits", -150, 140, 200, "Go") +
                                              ", " + button("Sentence", 150, 140, 200, "Continue the game") + ", " +
                                              button("Word", -150, 0, 100, "Settings") + ", " +
                                              button("Endless", 150, 0, 60, "Unbelievably") + R"(,
      {"name": "Plain", "pos": [0, -130], "size": [200, 50],
        "components": [{"type": "Text", "text": "Continue the game", "font_size": 40}]}]}]})");
  open(dir, "Labels", 600, 400);
  Shot s = shot();
  struct Case {
    const char* name;
    int most_lines;
  };
  const Ink go = ink_in(s, object("MainCanvas/Fits").world_rect(), 0);
  const int line = go.height() + 8;  // "Go" at 40 px: a line of glyphs without descenders, and some
  for (const Case& c : {Case{"Fits", 1}, Case{"Sentence", 2}, Case{"Word", 1}, Case{"Endless", 3}}) {
    const engine::WorldRect r = object(std::string("MainCanvas/") + c.name).world_rect();
    const Ink wide = ink_in(s, r, 20), in = ink_in(s, r, 0);
    ASSERT_TRUE(in.any()) << c.name;
    EXPECT_EQ(wide.x0, in.x0) << c.name << " stays inside its button";
    EXPECT_EQ(wide.x1, in.x1) << c.name;
    EXPECT_EQ(wide.y0, in.y0) << c.name;
    EXPECT_EQ(wide.y1, in.y1) << c.name;
  }
  EXPECT_LT(ink_in(s, object("MainCanvas/Word").world_rect(), 0).height(), line) << "shrunk, not broken";
  EXPECT_GE(ink_in(s, object("MainCanvas/Endless").world_rect(), 0).height(), 20) << "broken at the floor";
  const engine::WorldRect plain = object("MainCanvas/Plain").world_rect();
  EXPECT_GT(ink_in(s, plain, 40).height(), plain.max_y - plain.min_y) << "a plain text keeps its size";
}

// A field's selection shows as a band behind the selected characters, and only while the
// field has the focus.
TEST_F(DrawTest, AFieldsSelectionShowsBehindItsText) {
  open(draw_fixtures(), "Texts", 400, 300);
  const engine::WorldRect field = object("MainCanvas/Field").world_rect();
  auto* input = object("MainCanvas/Field").get<engine::InputField>();
  const Ink text = ink_in(shot(), field, 0);
  // The band: the field's grey with the selection's blue over it.
  auto band = [&](const Shot& s) {
    Ink b;
    for (int y = static_cast<int>(field.min_y); y < static_cast<int>(field.max_y); ++y)
      for (int x = static_cast<int>(field.min_x); x < static_cast<int>(field.max_x); ++x) {
        const Rgb p = s.at(x, y);
        if (p.b < p.r + 50) continue;
        b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
        b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
      }
    return b;
  };
  input->focus();
  EXPECT_FALSE(band(shot()).any()) << "no selection, no band";
  input->select_all();
  const Ink all = band(shot());
  ASSERT_TRUE(all.any());
  EXPECT_LE(std::abs(all.x0 - text.x0), 3);
  EXPECT_LE(std::abs(all.x1 - text.x1), 3);
  EXPECT_GE(all.height(), text.height());

  input->move_caret(+1, false);  // to the end, the selection gone
  input->move_caret(-1, true);   // the last character only
  const Ink last = band(shot());
  ASSERT_TRUE(last.any());
  EXPECT_GT(last.x0, text.x0 + text.width() / 2);
  EXPECT_LE(std::abs(last.x1 - text.x1), 3);
  input->blur();
  EXPECT_FALSE(band(shot()).any());
}

// Tab shows the focus ring in a shot: a frame around the focused control, and nothing else of
// the picture changes.
TEST_F(DrawTest, TheFocusRingShowsInShots) {
  open(draw_fixtures(), "Texts", 400, 300);
  Shot before = shot();
  ASSERT_TRUE(backend_->press_key("Tab"));
  Shot after = shot();
  const engine::WorldRect r = object("MainCanvas/Field").world_rect();
  int amber = 0, elsewhere = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) {
      if (before.at(x, y) == after.at(x, y)) continue;
      const float cx = x + 0.5f, cy = y + 0.5f;
      const bool around = cx > r.min_x - 8 && cx < r.max_x + 8 && cy > r.min_y - 8 && cy < r.max_y + 8 &&
                          !(cx > r.min_x + 1 && cx < r.max_x - 1 && cy > r.min_y + 1 && cy < r.max_y - 1);
      elsewhere += !around;
      amber += after.at(x, y) == Rgb{255, 179, 0};
    }
  EXPECT_GT(amber, 2 * (r.max_x - r.min_x));
  EXPECT_EQ(elsewhere, 0);
}

struct WrapCase {
  const char* text;
  int width;
  std::vector<std::string> lines;
  bool break_words = true;
};

// The held stretch gives SDL's own linear scaling byte for byte when it holds the whole picture,
// and held on a part, nothing of the rest reaches it: the left half of a two-colour picture
// scales to its colour alone, up to the last pixel.
TEST(StretchLinearHeld, MatchesSdlWholeAndKeepsOutWhatItDoesNotHold) {
  struct Case {
    int w, h, out_w, out_h;
  };
  const Case cases[] = {{37, 23, 25, 15}, {37, 23, 80, 51}, {200, 50, 600, 150}, {1280, 720, 853, 480},
                        {50, 50, 33, 34}, {5, 7, 17, 3},    {3, 2, 9, 9},        {64, 64, 64, 64}};
  auto pixel = [](SDL_Surface* s, int x, int y) { return static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x]; };
  unsigned seed = 7;
  for (const Case& c : cases) {
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, c.out_w, c.out_h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, c.out_w, c.out_h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(from && sdl && ours);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        static_cast<Uint32*>(from->pixels)[y * from->pitch / 4 + x] = seed = seed * 1103515245u + 12345u;
    ASSERT_EQ(SDL_SoftStretchLinear(from, nullptr, sdl, nullptr), 0);
    engine::draw::stretch_linear_held(from, {0, 0, c.w, c.h}, c.out_w, c.out_h, {0, 0, c.out_w, c.out_h}, ours);
    int differ = 0;
    for (int y = 0; y < c.out_h; ++y)
      for (int x = 0; x < c.out_w; ++x) differ += pixel(sdl, x, y) != pixel(ours, x, y);
    EXPECT_EQ(differ, 0) << c.w << "x" << c.h << " to " << c.out_w << "x" << c.out_h;

    // Two colours, held on the left one; the region is the part of the output that covers it.
    const int half = std::max(1, c.w / 2);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        static_cast<Uint32*>(from->pixels)[y * from->pitch / 4 + x] = x < half ? 0xFF2080C0u : 0xFFE0A010u;
    const SDL_Rect region{0, 0, std::max(1, half * c.out_w / c.w), c.out_h};
    SDL_Surface* part = SDL_CreateRGBSurfaceWithFormat(0, region.w, region.h, 32, SDL_PIXELFORMAT_ARGB8888);
    engine::draw::stretch_linear_held(from, {0, 0, half, c.h}, c.out_w, c.out_h, region, part);
    int leaked = 0;
    for (int y = 0; y < region.h; ++y)
      for (int x = 0; x < region.w; ++x) leaked += pixel(part, x, y) != 0xFF2080C0u;
    EXPECT_EQ(leaked, 0) << c.w << "x" << c.h << " to " << c.out_w << "x" << c.out_h;
    for (SDL_Surface* s : {from, sdl, ours, part}) SDL_FreeSurface(s);
  }
}

// The window's own blending gives the bytes SDL's software renderer gives (which the headless
// shots use): a dimming fill and faded, tinted copies of a picture with transparent pixels, on
// both surface formats, at the alphas and colours the game uses and at the ends of the range.
TEST(OwnBlending, GivesTheBytesOfSdlsSoftwareRenderer) {
  struct Case {
    Uint8 r, g, b, a;
  };
  const Case cases[] = {{0, 0, 0, 158},       {0, 0, 0, 1},         {0, 0, 0, 254},
                        {255, 255, 255, 243}, {200, 40, 90, 128},   {17, 250, 3, 0},
                        {255, 255, 255, 255}, {128, 128, 128, 252}, {200, 40, 90, 255}};
  const int w = 83, h = 41;
  const SDL_Rect rect{5, 3, 61, 30};
  unsigned seed = 11;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
    SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, rect.w, rect.h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(sdl && ours && picture);
    ASSERT_TRUE(engine::draw::blend::supports(sdl->format));
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(sdl);
    ASSERT_TRUE(renderer);
    // Every alpha of the picture, the clear and the solid ones included.
    for (int i = 0; i < rect.w * rect.h; ++i)
      static_cast<Uint32*>(picture->pixels)[i] = (next() & 0x00FFFFFFu) | (static_cast<Uint32>(i % 256) << 24);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, picture);
    ASSERT_TRUE(texture);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    auto same = [&](const char* what, const Case& c) {
      int differ = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          differ += static_cast<Uint32*>(sdl->pixels)[y * sdl->pitch / 4 + x] !=
                    static_cast<Uint32*>(ours->pixels)[y * ours->pitch / 4 + x];
      EXPECT_EQ(differ, 0) << what << " " << SDL_GetPixelFormatName(format) << " colour " << int(c.r) << "," << int(c.g)
                           << "," << int(c.b) << " alpha " << int(c.a);
    };
    for (const Case& c : cases) {
      for (int i = 0; i < w * h; ++i) static_cast<Uint32*>(sdl->pixels)[i] = next();
      std::memcpy(ours->pixels, sdl->pixels, static_cast<std::size_t>(sdl->pitch) * h);
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
      SDL_RenderFillRect(renderer, &rect);
      SDL_RenderFlush(renderer);
      engine::draw::blend::fill(ours, rect, c.r, c.g, c.b, c.a);
      same("fill", c);

      // With no modulation at all SDL takes another way; the painter leaves that to SDL.
      if (c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255) continue;
      SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(texture, c.a);
      SDL_RenderCopy(renderer, texture, nullptr, &rect);
      SDL_RenderFlush(renderer);
      engine::draw::blend::copy(static_cast<const std::uint32_t*>(picture->pixels), picture->pitch, rect.w, rect.h,
                                ours, rect.x, rect.y, c.r, c.g, c.b, c.a);
      same("copy", c);
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    for (SDL_Surface* s : {sdl, ours, picture}) SDL_FreeSurface(s);
  }
}

// A PNG of 8-bit samples, written by hand: `channels` 3 (RGB) or 4 (RGBA), with a tRNS chunk
// naming one RGB colour transparent when `key` is set. The image data is zlib's stored form.
std::string hand_made_png(int w, int h, int channels, const std::vector<std::uint8_t>& samples,
                          std::optional<std::array<std::uint8_t, 3>> key) {
  auto crc = [](const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
  };
  auto be32 = [](std::uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  std::string png("\x89PNG\r\n\x1a\n", 8);
  auto chunk = [&](const std::string& type, const std::string& data) {
    png += be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(crc(type + data));
  };
  chunk("IHDR", be32(w) + be32(h) + std::string{8, char(channels == 4 ? 6 : 2), 0, 0, 0});
  if (key) chunk("tRNS", std::string{0, char((*key)[0]), 0, char((*key)[1]), 0, char((*key)[2])});
  std::string raw;  // each row: filter 0, then its samples
  for (int y = 0; y < h; ++y) {
    raw += '\0';
    for (int i = 0; i < w * channels; ++i) raw += char(samples[static_cast<std::size_t>(y) * w * channels + i]);
  }
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  std::string z{0x78,
                0x01,
                0x01,
                char(raw.size() & 0xFF),
                char(raw.size() >> 8),
                char(~raw.size() & 0xFF),
                char((~raw.size() >> 8) & 0xFF)};
  chunk("IDAT", z + raw + be32((b << 16) | a));
  chunk("IEND", "");
  return png;
}

// The parts of a large picture show exactly what decoding it whole shows, for each kind of PNG
// the builder or a stage's author may give it, a colour named transparent included.
TEST(PictureParts, ShowWhatTheWholeDecodeShows) {
  const int w = 23, h = 17;
  const std::array<std::uint8_t, 3> key{10, 200, 30};
  struct Case {
    const char* name;
    int channels;
    bool keyed;
  };
  for (const Case& c :
       {Case{"rgb", 3, false}, Case{"rgba", 4, false}, Case{"rgb with a transparent colour", 3, true}}) {
    std::vector<std::uint8_t> samples;
    unsigned seed = 5;
    for (int i = 0; i < w * h; ++i) {
      seed = seed * 1103515245u + 12345u;
      if (c.keyed && i % 3 == 0) {
        samples.insert(samples.end(), key.begin(), key.end());
      } else {
        for (int k = 0; k < c.channels; ++k) samples.push_back(static_cast<std::uint8_t>(seed >> (8 + 5 * k)));
      }
    }
    const std::string png = hand_made_png(w, h, c.channels, samples, c.keyed ? std::optional(key) : std::nullopt);
    ASSERT_TRUE(engine::draw::decodes_by_parts(png)) << c.name;
    SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1);
    ASSERT_TRUE(loaded) << c.name << ": " << IMG_GetError();
    SDL_Surface* whole = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_TRUE(whole);
    const std::vector<SDL_Rect> rects{{0, 0, w, h}, {7, 4, 9, 11}};
    engine::draw::PartPixels parts = engine::draw::decode_parts(png, rects);
    ASSERT_EQ(parts.parts.size(), rects.size()) << c.name << ": " << parts.failure;
    int differ = 0, clear = 0;
    for (std::size_t i = 0; i < rects.size(); ++i)
      for (int y = 0; y < rects[i].h; ++y)
        for (int x = 0; x < rects[i].w; ++x) {
          const SDL_Surface* part = parts.parts[i].get();
          const Uint32 ours = static_cast<const Uint32*>(part->pixels)[y * part->pitch / 4 + x];
          const Uint32 theirs =
              static_cast<const Uint32*>(whole->pixels)[(rects[i].y + y) * whole->pitch / 4 + rects[i].x + x];
          differ += ours != theirs;
          clear += (ours >> 24) == 0;
        }
    EXPECT_EQ(differ, 0) << c.name;
    if (c.keyed) EXPECT_GT(clear, 0) << c.name << ": the transparent colour shows";
    SDL_FreeSurface(whole);
  }
}

TEST(WrapText, BreaksAtSpacesLineBreaksAndInsideLongWords) {
  // Ten pixels a byte, so widths read as character counts.
  auto measure = [](std::string_view s) { return static_cast<int>(s.size()) * 10; };
  const WrapCase cases[] = {
      {"one two three", 80, {"one two", "three"}},
      {"one two three", 0, {"one two three"}},
      {"abcdefghij", 40, {"abcd", "efgh", "ij"}},
      {"hi abcdefgh", 50, {"hi", "abcde", "fgh"}},
      {"a\nb", 100, {"a", "b"}},
      {"x\n", 100, {"x", ""}},
      {"", 100, {""}},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 40, {"\xC3\xA9\xC3\xA9", "\xC3\xA9"}},  // never inside a UTF-8 sequence
      {"w", 5, {"w"}},                                                     // one character at least
      {"hi abcdefgh", 50, {"hi", "abcdefgh"}, false},                      // words kept whole
      {"a  b\r\nc", 100, {"a  b", "c"}},
  };
  for (const WrapCase& c : cases) {
    std::vector<std::string> lines;
    const std::string_view text = c.text;
    for (const auto& l : engine::draw::wrap_lines(text, c.width, measure, c.break_words))
      lines.emplace_back(text.substr(l.begin, l.end - l.begin));
    EXPECT_EQ(lines, c.lines) << c.text;
  }
}

// A backend kept in a static (as a fuzz target keeps one) is made before the dump's list and
// destroyed after it: its painter's provider must still be removable at exit (the sanitizer build
// sees the use after free this once was).
struct ProviderRemovedAtExit {
  ~ProviderRemovedAtExit() { engine::dump::remove_provider("removed at exit"); }
} removed_at_exit;

TEST(DumpProviders, CanBeRemovedByObjectsThatOutliveTheList) {
  engine::dump::add_provider("removed at exit", [] { return nlohmann::json(1); });
  EXPECT_EQ(engine::dump::providers()["removed at exit"], 1);
}

}  // namespace
