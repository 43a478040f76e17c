// The game binary in a window: F11 and Alt+Enter switch the full screen, and the next start
// opens as the last one closed (window.ini in the data folder), unless that file is damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "display_support.hpp"
#include "shot_support.hpp"

namespace {
namespace fs = std::filesystem;

class WindowPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!testing_support::ensure_display(&why)) GTEST_SKIP() << "no display: " << why;
    dir_ = fs::temp_directory_path() / ("escape-window-placement-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Runs the replay's lines in a window; returns the sizes of the shots it took, in order.
  std::vector<std::pair<int, int>> play(const std::string& args, const std::vector<std::string>& lines) {
    const std::string replay = (dir_ / "r.replay").string();
    std::ofstream out(replay);
    int shots = 0;
    for (const auto& l : lines)
      out << (l == "shot" ? "shot " + (dir_ / (std::to_string(shots++) + ".png")).string() : l) << "\n";
    out.close();
    std::string output;
    int rc = testing_support::run_command(
        "env SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software "
        "LSAN_OPTIONS=detect_leaks=0 " ESCAPE_BIN " --data-dir " +
            (dir_ / "data").string() + " --content " ESCAPE_FIXTURES_DIR "/draw --scene Chips " + args + " --replay " +
            replay,
        &output);
    EXPECT_EQ(rc, 0) << output;
    std::vector<std::pair<int, int>> sizes;
    for (int i = 0; i < shots; ++i) {
      testing_support::Shot s((dir_ / (std::to_string(i) + ".png")).string());
      sizes.emplace_back(s.ok() ? s.width() : 0, s.ok() ? s.height() : 0);
    }
    return sizes;
  }
  std::string kept() {
    std::ifstream in(dir_ / "data" / "window.ini");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

TEST_F(WindowPlacementTest, FullScreenKeysAndTheSizeLastUsed) {
  const std::pair<int, int> window{700, 450};
  auto first = play("--size 700x450", {"frames 3", "shot", "key F11", "frames 20", "shot"});
  ASSERT_EQ(first.size(), 2u);
  if (first[0] != window) GTEST_SKIP() << "the display gave the window another size";
  const auto full = first[1];
  EXPECT_GT(full.first * full.second, window.first * window.second) << "F11 fills the screen";
  EXPECT_EQ(kept(), "width=700\nheight=450\nfullscreen=1\n") << "the window's own size is kept, not the screen's";

  // No size on the command line: the last state, full screen; Alt+Enter leaves it for the
  // window's own size.
  auto second = play("", {"frames 3", "shot", "key Alt+Return", "frames 20", "shot"});
  EXPECT_EQ(second, (std::vector{full, window}));
  EXPECT_EQ(kept(), "width=700\nheight=450\nfullscreen=0\n");
  EXPECT_EQ(play("", {"frames 3", "shot"}), (std::vector{window}));

  // The command line wins over the file, and a damaged file is left for the default size.
  EXPECT_EQ(play("--size 640x400", {"frames 3", "shot"}), (std::vector{std::pair{640, 400}}));
  std::ofstream(dir_ / "data" / "window.ini") << "width=9x\nheight=450\nfullscreen=0\n";
  EXPECT_EQ(play("", {"frames 3", "shot"}), (std::vector{std::pair{1280, 720}}));
}

}  // namespace
