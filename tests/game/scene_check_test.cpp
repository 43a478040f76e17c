// The scene checker loads what it checks: a template that is valid JSON but no object, or a sound
// that is not a sound, fails the check instead of passing because the file exists. It also looks at
// the pictures: a close-up may not show a thing that changes.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {
namespace fs = std::filesystem;

// The built content, every entry linked, with one file replaced by `text`.
fs::path content_with(const std::string& replaced, const std::string& text) {
  const fs::path built = ESCAPE_CONTENT_DIR;
  const fs::path copy = fs::temp_directory_path() / ("scene-check-" + std::to_string(::getpid()));
  fs::remove_all(copy);
  const fs::path folder = fs::path(replaced).parent_path();
  fs::create_directories(copy);
  for (const auto& e : fs::directory_iterator(built)) {
    if (e.path().filename() == folder) continue;
    fs::create_directory_symlink(e.path(), copy / e.path().filename());
  }
  fs::create_directories(copy / folder);
  for (const auto& e : fs::directory_iterator(built / folder))
    fs::create_symlink(e.path(), copy / folder / e.path().filename());
  fs::remove(copy / replaced);
  std::ofstream(copy / replaced, std::ios::binary) << text;
  return copy;
}

std::string run_checker(const fs::path& content, int* rc) {
  const std::string cmd = std::string(ESCAPE_BIN) + " --check-scenes --content " + content.string() + " --data-dir " +
                          (content / "data").string() + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  *rc = WEXITSTATUS(::pclose(p));
  return out;
}

TEST(SceneCheck, LoadsTemplatesAndSoundsItChecks) {
  struct Case {
    const char* file;
    const char* text;
    const char* says;
  };
  for (const Case& c : {Case{"Prefabs/Esc_MovieT1.json", "[1,2,3]", "\"Prefabs/Esc_MovieT1\" is refused"},
                        Case{"Prefabs/ZoomMsgText1.json", R"({"name":"Text"})", "carries no ZoomMsgText1"},
                        Case{"Audio/se_ItemGet.wav", "not a sound", "is not a WAV or Ogg file"}}) {
    fs::path content = content_with(c.file, c.text);
    int rc = 0;
    const std::string out = run_checker(content, &rc);
    EXPECT_EQ(rc, 1) << c.file << "\n" << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    fs::remove_all(content);
  }
}

// The metal case of stage 0 moved into the poster's close-up: the close-up would show it shut in
// every state, so the checker names the close-up and the action.
TEST(SceneCheck, RefusesACloseUpOverAThingThatChanges) {
  std::ifstream in(fs::path(ESCAPE_CONTENT_DIR) / "Scenes/Game00.json");
  nlohmann::json scene = nlohmann::json::parse(in);
  bool moved = false;
  std::function<void(nlohmann::json&)> walk = [&](nlohmann::json& o) {
    if (o.value("name", "") == "Act040_Mask") {
      o["pos"] = {-400, 860, 0};  // sheet-local middle of close-up 1, room 1
      moved = true;
    }
    if (o.contains("children"))
      for (auto& c : o["children"]) walk(c);
  };
  for (auto& o : scene["objects"]) walk(o);
  ASSERT_TRUE(moved);
  fs::path content = content_with("Scenes/Game00.json", scene.dump());
  int rc = 0;
  const std::string out = run_checker(content, &rc);
  EXPECT_EQ(rc, 1) << out;
  EXPECT_NE(out.find("Game00: zoom 1 shows Act040_Mask, which looks different in chip 1"), std::string::npos) << out;
  fs::remove_all(content);
}

}  // namespace
