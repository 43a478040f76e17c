// The object core on its own: this program links only the core library, so a call from the core
// into any layer above it fails to link. The layers above plug in through the core's own hooks:
// the clock, the scene source and the log writer.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log_hook.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"

namespace {
using engine::Object;
using engine::World;

std::vector<std::string> g_lines;
std::vector<float> g_ticks;

struct Counter : engine::Behaviour {
  std::vector<std::string>* events = nullptr;
  bool throw_in_update = false;
  void start() override {
    events->push_back(object().name() + ".start");
    start_routine(count());
  }
  void update() override {
    if (throw_in_update) throw std::runtime_error("bad frame");
    events->push_back(object().name() + ".update");
  }
  engine::Routine count() {
    for (int i = 0;; ++i) {
      events->push_back(object().name() + ".routine" + std::to_string(i));
      co_await engine::next_frame();
    }
  }
};

// Builds one object per name in "objects" (a stand-in for the resource layer's scene files);
// a scene named "Refused" is refused.
struct NamesOnly : engine::SceneSource {
  std::vector<std::string>* events = nullptr;
  bool read_scene(const std::string& name, std::vector<std::unique_ptr<Object>>& roots) override {
    if (name == "Refused") {
      engine::core::log_line("scene \"Refused\" refused");
      return false;
    }
    for (const std::string& n : {name + "A", name + "B"}) {
      std::string error;
      roots.push_back(read_object({{"name", n}}, &error));
    }
    return true;
  }
  std::unique_ptr<Object> read_object(const nlohmann::json& j, std::string* error) override {
    if (!j.contains("name")) {
      *error = "/name: missing";
      return nullptr;
    }
    auto o = std::make_unique<Object>(j["name"].get<std::string>());
    auto& c = o->add<Counter>();
    c.events = events;
    c.throw_in_update = o->name() == "OneB";
    return o;
  }
};

TEST(CoreAlone, AWorldRunsItsFramesThroughTheHooksTheLayersAboveGive) {
  std::vector<std::string> events;
  NamesOnly source;
  source.events = &events;
  engine::core::set_log_writer([](std::string_view l) { g_lines.emplace_back(l); });
  World world;
  world.set_clock([](float dt) { g_ticks.push_back(dt); });

  EXPECT_FALSE(world.load_scene_now("One"));  // nothing to read scenes with yet
  EXPECT_EQ(g_lines, std::vector<std::string>{"scene \"One\" could not be loaded: the world has no scene source"});
  world.set_scene_source(&source);
  ASSERT_TRUE(world.load_scene_now("One"));
  ASSERT_NE(world.find("OneA"), nullptr);
  EXPECT_EQ(world.find("OneA")->world(), &world);

  g_lines.clear();
  world.frame(0.25f);
  EXPECT_EQ(g_ticks, std::vector<float>{0.25f});
  // OneB's update throws: the frame goes on, and the line goes to the writer given.
  EXPECT_EQ(events, (std::vector<std::string>{"OneA.start", "OneA.routine0", "OneB.start", "OneB.routine0",
                                              "OneA.update", "OneA.routine1", "OneB.routine1"}));
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_NE(g_lines[0].find("\"OneB\": update failed: bad frame"), std::string::npos) << g_lines[0];

  // A refused scene leaves the running one; a refused template is named with its member.
  g_lines.clear();
  EXPECT_FALSE(world.load_scene_now("Refused"));
  EXPECT_NE(world.find("OneA"), nullptr);
  EXPECT_EQ(world.instantiate({{"size", 1}}, {}, "Tpl.json"), nullptr);
  EXPECT_EQ(g_lines,
            (std::vector<std::string>{"scene \"Refused\" refused", "template refused: Tpl.json /name: missing"}));
  world.clear();
  engine::core::set_log_writer(nullptr);
}

struct Shape : engine::Component {};
struct Round : Shape {};
struct Tag : engine::Component {};

// What a look-up by type finds is kept per object and type; adding or taking off a component
// must change the answer at once, for the object and for the world's lists, and a component is
// found by any of its base types.
TEST(CoreAlone, LookUpsByTypeFollowEveryChangeOfTheComponents) {
  World world;
  auto owned = std::make_unique<Object>("O");
  Object& o = *owned;
  world.adopt_root(std::move(owned));
  using Shapes = std::vector<Shape*>;

  EXPECT_EQ(o.get<Shape>(), nullptr);  // a miss, kept
  EXPECT_EQ(world.components_of<Shape>(), Shapes{});
  Tag& tag = o.add<Tag>();
  Round& round = o.add<Round>();
  EXPECT_EQ(o.get<Shape>(), &round);  // after the miss, and by its base type
  EXPECT_EQ(o.get<Round>(), &round);
  EXPECT_EQ(o.get<engine::Component>(), &tag);  // the first that is one
  Shape& plain = o.add<Shape>();
  EXPECT_EQ(o.get_all<Shape>(), (Shapes{&round, &plain}));
  EXPECT_EQ(world.components_of<Shape>(), (Shapes{&round, &plain}));

  std::unique_ptr<engine::Component> off = o.detach(round);  // after a hit
  ASSERT_EQ(off.get(), &round);
  EXPECT_EQ(o.detach(round), nullptr);  // no longer on it
  EXPECT_EQ(o.get<Shape>(), &plain);
  EXPECT_EQ(o.get<Round>(), nullptr);
  EXPECT_EQ(o.get_all<Shape>(), Shapes{&plain});
  EXPECT_EQ(world.components_of<Shape>(), Shapes{&plain});
  EXPECT_EQ(o.get<engine::Component>(), &tag);

  // Past 64 components on one object the answers are the same.
  for (int i = 0; i < 70; ++i) o.add<Tag>();
  Round& late = o.add<Round>();
  EXPECT_EQ(o.get<Round>(), &late);
  EXPECT_EQ(o.get_all<Shape>(), (Shapes{&plain, &late}));
  EXPECT_EQ(world.components_of<Shape>(), (Shapes{&plain, &late}));
  world.clear();
}

}  // namespace
