// Motions that play by themselves: a glide placed by parts of its parent's size, and a flipbook
// of children; both stand still while game time does.
#include <gtest/gtest.h>

#include "engine/anim/glide.hpp"
#include "engine/core/world.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/time/time.hpp"

namespace {
using engine::Object;
using engine::World;

// Each test drives the one shared World by hand with fixed steps, so positions and pages can be
// checked at exact times.
class GlideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World::get().clear();
    engine::connect_world(World::get());
    engine::time::reset();
    engine::time::set_scale(1);
    World::get().set_screen_size({800, 400});
  }
  // A test may end with the scale at 0; putting it back to 1 keeps later tests in the same process
  // from starting with time stopped.
  void TearDown() override {
    engine::time::set_scale(1);
    World::get().clear();
  }
  // Places the object at the middle of the 800 by 400 screen and wakes it with its children before
  // the first frame runs.
  Object& make(const nlohmann::json& j) {
    Object* o = World::get().instantiate(j, {400, 200, 0});
    World::get().wake_subtree(*o);
    return *o;
  }
  void run(float seconds) {
    // The small margin absorbs float rounding in the sum, so 0.3 seconds gives 15 frames and not a
    // sixteenth.
    for (float t = 0; t < seconds - 1e-4f; t += 0.02f) World::get().frame(0.02f);
  }
};

TEST_F(GlideTest, GlidesByPartsOfItsParentAndWaitsWhileTimeStands) {
  Object& parent = make({{"name", "Picture"},
                         {"size", {800, 400}},
                         {"children",
                          {{{"name", "Bird"},
                            {"components",
                             {{{"type", "Glide"},
                               {"reference_width", 400},
                               {"from", {-0.25, -0.25}},
                               {"by", {0.5, 0.5}},
                               {"delay", 0.1},
                               {"duration", 1}}}}}}}});
  Object* bird = parent.find_child("Bird");
  ASSERT_NE(bird, nullptr);
  // This frame falls within the 0.1 second delay, so the start position shows: -0.25 * 800 = -200
  // and -0.25 * 400 = -100.
  World::get().frame(0.02f);
  EXPECT_FLOAT_EQ(bird->local_position.x, -200);  // a quarter of 800 left of the centre
  EXPECT_FLOAT_EQ(bird->local_position.y, -100);
  EXPECT_FLOAT_EQ(bird->local_scale.x, 2);  // the parent is twice the reference width
  engine::time::set_scale(0);
  // Two seconds outlast the delay and duration together (1.1), so a glide that ignored the scale
  // would have reached its end.
  run(2);
  EXPECT_FLOAT_EQ(bird->local_position.x, -200);
  engine::time::set_scale(1);
  // About 0.62 seconds of game time have passed, roughly halfway along the glide.
  run(0.6f);
  EXPECT_GT(bird->local_position.x, -200);
  EXPECT_LT(bird->local_position.x, 200);
  run(1);
  EXPECT_FLOAT_EQ(bird->local_position.x, 200);  // the end holds
  EXPECT_FLOAT_EQ(bird->local_position.y, 100);
}

TEST_F(GlideTest, FlipbookShowsOneChildAtATimeForItsDurationAndLoops) {
  Object& book = make({{"name", "Book"},
                       {"components", {{{"type", "Flipbook"}, {"durations", {0.3, 0.1}}}}},
                       {"children", {{{"name", "Open"}}, {{"name", "Shut"}}}}});
  Object* open = book.find_child("Open");
  Object* shut = book.find_child("Shut");
  // Gives 0 for Open alone, 1 for Shut alone, -1 for both and -2 for neither, so overlapping or
  // blank pages fail too.
  auto page = [&] { return open->active_self() ? (shut->active_self() ? -1 : 0) : (shut->active_self() ? 1 : -2); };
  World::get().frame(0.02f);
  EXPECT_EQ(page(), 0);
  // The earlier single frame puts this at 0.32, just past the 0.3 page change; the next run
  // reaches 0.42, past the 0.4 loop.
  run(0.3f);
  EXPECT_EQ(page(), 1);
  run(0.1f);
  EXPECT_EQ(page(), 0);  // round again
  engine::time::set_scale(0);
  run(1);
  EXPECT_EQ(page(), 0);
}

}  // namespace
