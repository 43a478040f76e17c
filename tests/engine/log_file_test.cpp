// The log file: each line after its local time, and a full file kept as <path>.1 while a new
// one starts, so the log stays within about twice its cap.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/sys/log.hpp"

namespace {
namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LogFile, LinesCarryTheirTimeAndAFullFileIsKeptAsDotOne) {
  const fs::path dir = fs::temp_directory_path() / ("escape-log-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "escape.log";
  engine::log::set_stderr(false);
  engine::log::set_file(file.string(), 200);
  engine::log::write("first line");
  EXPECT_TRUE(std::regex_match(read(file), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} first line\n)")))
      << read(file);

  for (int i = 0; i < 20; ++i) engine::log::write("line number " + std::to_string(i));
  engine::log::set_file("");
  EXPECT_LE(fs::file_size(file), 200u + 64u);
  ASSERT_TRUE(fs::exists(dir / "escape.log.1"));
  EXPECT_LE(fs::file_size(dir / "escape.log.1"), 200u + 64u);
  EXPECT_NE(read(file).find("line number 19"), std::string::npos) << "the newest lines are in the file itself";
  EXPECT_EQ(read(dir / "escape.log.1").find("first line"), std::string::npos) << "only one old file is kept";

  // A file already over the cap when the game starts is set aside at once.
  std::ofstream(file) << std::string(500, 'x') << "\n";
  engine::log::set_file(file.string(), 200);
  engine::log::write("after a restart");
  engine::log::set_file("");
  EXPECT_EQ(fs::file_size(dir / "escape.log.1"), 501u);
  EXPECT_NE(read(file).find("after a restart"), std::string::npos);
  engine::log::set_stderr(true);
  fs::remove_all(dir);
}

}  // namespace
