// Broken scene files and templates: each is refused whole, with one log line naming the file and
// the member, and the running scene stays; deep nesting is refused before anything walks it.
#include "engine/res/scene_reader.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/res/resources.hpp"
#include "engine/sys/log.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/input.hpp"

namespace {
namespace fs = std::filesystem;
using engine::World;

// Objects nested `depth` levels deep, built as text: the JSON library would need as deep a stack
// to build them as values.
std::string nested(int depth) {
  std::string s;
  // Each round opens one object and its children list, and the second loop closes them. nested(2)
  // is two objects named N around an empty one, so the text holds depth + 1 levels.
  for (int i = 0; i < depth; ++i) s += R"({"name":"N","pos":[1,2],"children":[)";
  s += "{}";
  for (int i = 0; i < depth; ++i) s += "]}";
  return s;
}

// Sets up a content folder with one sound scene and collects log lines, so a test can load a bad
// file over a running scene and count what was reported.
class SceneFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("scene-reader-test-" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "Scenes");
    // The object's name is what later checks look for to show that this scene is still the running
    // one.
    write("Good", R"({"objects":[{"name":"Kept","components":[{"type":"Canvas","reference":[800,600]}]}]})");
    engine::res::set_content_dir(dir_.string());
    World::get().clear();
    engine::connect_world(World::get());
    engine::time::reset();
    World::get().set_screen_size({400, 300});
    engine::ui::install();
    // Added last, so lines logged while setting up are not counted. It writes into this fixture
    // and has to be removed before the fixture goes away.
    sink_ = engine::log::add_sink([this](std::string_view l) { lines_.emplace_back(l); });
  }
  void TearDown() override {
    engine::log::remove_sink(sink_);
    World::get().clear();
    fs::remove_all(dir_);
  }
  void write(const std::string& scene, const std::string& text) {
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement and ready to load.
    std::ofstream(dir_ / "Scenes" / (scene + ".json")) << text;
  }
  fs::path dir_;
  int sink_ = 0;
  std::vector<std::string> lines_;
};

struct Broken {
  const char* name;
  // Pasted between the list's brackets, so it may hold several objects: SizeIsText has two, and
  // its fault is therefore under /objects/1.
  std::string objects;  // the "objects" array's text
  // Looked for as part of the line, with positions counted from 0. A fault inside a component of
  // known type names the type as well, as in "/objects/0/components/0 (Text)".
  const char* member;   // what the log line must name
};
// GoogleTest uses this to print the parameter. The name alone keeps the very long text of
// NestedTooDeep out of the output.
void PrintTo(const Broken& b, std::ostream* os) { *os << b.name; }

// The second base adds GetParam to the existing fixture, which TEST_P needs.
class BrokenScene : public SceneFiles, public ::testing::WithParamInterface<Broken> {};

TEST_P(BrokenScene, IsRefusedWithOneLineAndTheRunningSceneStays) {
  ASSERT_TRUE(World::get().load_scene_now("Good"));
  // Drops whatever loading the good scene logged, so the count below belongs to the broken one.
  lines_.clear();
  write("Broken", R"({"objects":[)" + GetParam().objects + "]}");
  EXPECT_FALSE(World::get().load_scene_now("Broken"));
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_NE(lines_[0].find("Scenes/Broken.json"), std::string::npos) << lines_[0];
  EXPECT_NE(lines_[0].find(GetParam().member), std::string::npos) << lines_[0];
  // The name and the object are both checked: a reader that cleared the objects before finding the
  // fault could still leave the old name.
  EXPECT_EQ(World::get().scene_name(), "Good");
  EXPECT_NE(World::get().find("Kept"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenScene,
    ::testing::Values(Broken{"ActiveIsText", R"({"name":"A","active":"yes"})", "/objects/0/active"},
                      Broken{"SizeIsText", R"({"name":"A"},{"size":["a",1]})", "/objects/1/size/0"},
                      Broken{"SizeTooShort", R"({"size":[1]})", "/objects/0/size"},
                      Broken{"HugePosition", R"({"children":[{"pos":[1e30,0]}]})", "/objects/0/children/0/pos/0"},
                      Broken{"NegativeSize", R"({"size":[-5,5]})", "/objects/0/size/0"},
                      Broken{"HugeScale", R"({"scale":[1e9,1]})", "/objects/0/scale/0"},
                      Broken{"NameIsNumber", R"({"name":7})", "/objects/0/name"},
                      Broken{"ObjectIsArray", R"([1,2,3])", "/objects/0"},
                      Broken{"ChildrenIsText", R"({"children":"none"})", "/objects/0/children"},
                      Broken{"ComponentWithoutType", R"({"components":[{"picture":"x"}]})", "/objects/0/components/0"},
                      Broken{"ComponentFieldIsWrongType", R"({"components":[{"type":"Text","font_size":"big"}]})",
                             "/objects/0/components/0 (Text)"},
                      Broken{"CanvasReferenceZero", R"({"components":[{"type":"Canvas","reference":[0,0]}]})",
                             "/objects/0/components/0 (Canvas)"},
                      Broken{"CanvasReferenceHuge", R"({"components":[{"type":"Canvas","reference":[1e9,600]}]})",
                             "/objects/0/components/0 (Canvas)"},
                      Broken{"UnknownComponent", R"({"components":[{"type":"Hologram"}]})", "/objects/0/components/0"},
                      Broken{"NestedTooDeep", nested(100000), "nest deeper than 256"}));

// Faults of the file as a whole: no file, not JSON, no object list. Each is one line naming the
// file, and the running scene stays.
TEST_F(SceneFiles, ABrokenFileIsRefusedWithOneLineNamingIt) {
  struct Case {
    const char* scene;
    const char* text;  // nullptr: no file at all
    const char* says;
  };
  // The array at the top and the missing list are both reported at /objects, while text that
  // cannot be parsed has no member to name.
  for (const Case& c : {Case{"Missing", nullptr, "no Scenes/Missing.json"},
                        Case{"NotJson", "{\"objects\": [", "Scenes/NotJson.json is not valid JSON"},
                        Case{"NoObjects", "{\"name\": \"x\"}", "Scenes/NoObjects.json /objects"},
                        Case{"ObjectsIsText", "{\"objects\": \"all\"}", "Scenes/ObjectsIsText.json /objects"},
                        Case{"TopIsArray", "[1]", "Scenes/TopIsArray.json /objects"}}) {
    // Loaded anew for each case, so every refusal is tried against the same running scene.
    ASSERT_TRUE(World::get().load_scene_now("Good"));
    lines_.clear();
    // The Missing case writes nothing, and the fixture's folder holds no such file, so the load
    // meets a file that does not exist.
    if (c.text) write(c.scene, c.text);
    EXPECT_FALSE(World::get().load_scene_now(c.scene)) << c.scene;
    ASSERT_EQ(lines_.size(), 1u) << c.scene;
    EXPECT_NE(lines_[0].find(c.says), std::string::npos) << lines_[0];
    EXPECT_EQ(World::get().scene_name(), "Good");
  }
}

TEST_F(SceneFiles, NestingUpToTheLimitLoadsAndPlacesEveryLevel) {
  // The empty object inside is a level too, hence the minus one: with a limit of 256, 255 wrappers
  // make exactly 256 levels.
  write("Deep", R"({"objects":[)" + nested(engine::kMaxSceneDepth - 1) + "]}");
  ASSERT_TRUE(World::get().load_scene_now("Deep")) << (lines_.empty() ? "" : lines_[0]);
  // The wrappers share this name, and the count below starts at 1 for the outermost; starting from
  // a deeper one would make it fall short.
  const engine::Object* o = World::get().find("N");
  ASSERT_NE(o, nullptr);
  int depth = 1;
  while (!o->children().empty()) {
    // A borrowed pointer: the parent keeps ownership of the child, so the walk is valid only while
    // this scene stays loaded.
    o = o->children().front().get();
    ++depth;
  }
  EXPECT_EQ(depth, engine::kMaxSceneDepth);
  // Each level adds its (1, 2); the innermost object ({}) adds nothing.
  EXPECT_FLOAT_EQ(o->world_position().x, float(engine::kMaxSceneDepth - 1));
  // With a limit of 256 the innermost object lies at (255, 510).
  EXPECT_FLOAT_EQ(o->world_position().y, 2.0f * float(engine::kMaxSceneDepth - 1));
  // Runs one frame on the deepest scene the reader accepts; the check is simply that it gets
  // through.
  World::get().frame(1.0f / 60);
}

TEST_F(SceneFiles, ARefusedTemplateGivesNoCopyAndOneLine) {
  ASSERT_TRUE(World::get().load_scene_now("Good"));
  lines_.clear();
  // A template has to be an object, so this array is refused. The last argument is the name the
  // log line must give, since the template is passed as a value and not read from a file here.
  EXPECT_EQ(World::get().instantiate(nlohmann::json::array({1, 2, 3}), {0, 0, 0}, "Prefabs/T.json"), nullptr);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_NE(lines_[0].find("Prefabs/T.json"), std::string::npos) << lines_[0];
}

}  // namespace
