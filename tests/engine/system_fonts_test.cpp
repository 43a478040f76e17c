// The system's font folders as fontconfig's configuration lists them, and the font files in
// them: includes are followed, comments and unusable entries skipped, paths resolved per user.
#include "engine/platform/system_fonts.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

// Gives each test its own temporary folder and a home inside it, so the results do not depend on
// the fonts or settings of the user who runs it. The environment belongs to the whole process, so
// TearDown puts back what SetUp changed.
class SystemFontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "system-fonts-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so it needs a writable buffer, and
    // root_ is taken from it afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      const char* v = std::getenv(name);
      // An unset variable is kept as nullopt, apart from one set to empty text, so that TearDown
      // can unset it again. FONTCONFIG_FILE is saved here too, though only the first test sets it.
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    setenv("HOME", (root_ / "home").c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("FONTCONFIG_PATH");
  }
  void TearDown() override {
    for (auto& [name, v] : saved_)
      if (v)
        setenv(name.c_str(), v->c_str(), 1);
      else
        unsetenv(name.c_str());
    // With an error code a failed removal does not throw out of TearDown.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  fs::path root_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(SystemFontsTest, FoldersComeFromTheConfigurationAndItsIncludes) {
  const std::string r = root_.string();
  // The configuration also includes itself by name, so the lookup has to end despite the cycle.
  write(root_ / "etc/fonts.conf", R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <!-- <dir>)" + r + R"(/commented</dir> -->
  <dir>)" + r + R"(/share/fonts</dir>
  <dir prefix="xdg">fonts</dir>
  <dir>~/.fonts</dir>
  <dir> )" + r + R"(/a&amp;b </dir>
  <dir/>
  <include ignore_missing="yes">conf.d</include>
  <include ignore_missing="yes">missing.conf</include>
  <include>fonts.conf</include>
</fontconfig>
)");
  // The later name is written first, so the expected order has to come from the file names and not
  // from when they were created.
  write(root_ / "etc/conf.d/20-second.conf", "<fontconfig><dir>" + r + "/second</dir></fontconfig>");
  write(root_ / "etc/conf.d/10-first.conf",
        "<fontconfig><dir>" + r + "/first</dir><dir>" + r + "/share/fonts</dir></fontconfig>");
  write(root_ / "etc/conf.d/README", "<dir>/not/a/conf/file</dir>");
  setenv("FONTCONFIG_FILE", (root_ / "etc/fonts.conf").c_str(), 1);

  // Entries keep their place in the configuration, with conf.d following. The share/fonts folder
  // is repeated in 10-first.conf but appears once, at its first position; with XDG_DATA_HOME
  // unset, the xdg entry falls under home/.local/share.
  const std::vector<std::string> expected = {
      r + "/share/fonts", r + "/home/.local/share/fonts", r + "/home/.fonts", r + "/a&b", r + "/first", r + "/second"};
  EXPECT_EQ(engine::platform::font_folders(), expected);

  setenv("FONTCONFIG_FILE", (root_ / "nothing.conf").c_str(), 1);
  EXPECT_TRUE(engine::platform::font_folders().empty());
}

TEST_F(SystemFontsTest, FontFilesAreFoundUnderTheFoldersInAStableOrder) {
  for (const char* f : {"a/z.ttf", "a/deep/b.OTF", "a/c.ttc", "a/notes.txt", "a/d.pcf.gz", "b/y.ttf"})
    write(root_ / f, "x");
  // A folder whose name ends like a font must not be listed as one.
  fs::create_directories(root_ / "a/folder.ttf");
  const std::string r = root_.string();
  const std::vector<std::string> expected = {r + "/a/c.ttc", r + "/a/deep/b.OTF", r + "/a/z.ttf", r + "/b/y.ttf"};
  // The missing folder adds nothing and the repeated one adds no duplicates. Extensions match in
  // either case, and b.OTF in a subfolder sorts between c.ttc and z.ttf by its full path.
  EXPECT_EQ(engine::platform::font_files_in({r + "/a", r + "/missing", r + "/b", r + "/a"}), expected);
}

}  // namespace
