#include "engine/sys/settings.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "display_support.hpp"
#include "engine/sys/log.hpp"

namespace {
TEST(Settings, OverridesWinOverDefaults) {
  engine::settings::reset();
  EXPECT_EQ(engine::settings::get(engine::settings::kFixedStep), "0.02");
  EXPECT_TRUE(engine::settings::set_from_argument("time.fixed_step = 0.5"));
  EXPECT_FLOAT_EQ(engine::settings::get_float(engine::settings::kFixedStep, 0), 0.5f);
  EXPECT_FALSE(engine::settings::set_from_argument("no-equals"));
  engine::settings::reset();
}
}  // namespace

namespace {
namespace settings = engine::settings;

struct LogCapture {
  LogCapture() {
    id = engine::log::add_sink([this](std::string_view l) { lines.emplace_back(l); });
  }
  ~LogCapture() { engine::log::remove_sink(id); }
  std::vector<std::string> lines;
  int id;
};

struct Refused {
  const char* key;
  const char* value;
};
void PrintTo(const Refused& r, std::ostream* os) { *os << r.key << "=" << r.value; }

class RefusedSetting : public ::testing::TestWithParam<Refused> {};

// A step of 0 (or one too small to count down the contact wait) once made every frame start a
// new contact request; an infinite timeout became about a millisecond.
TEST_P(RefusedSetting, KeepsTheValueInUseAndNamesTheKey) {
  settings::reset();
  const std::string before = settings::get(GetParam().key);
  LogCapture log;
  EXPECT_FALSE(settings::set(GetParam().key, GetParam().value));
  EXPECT_EQ(settings::get(GetParam().key), before);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find(GetParam().key), std::string::npos) << log.lines[0];
  settings::reset();
}

INSTANTIATE_TEST_SUITE_P(
    Values, RefusedSetting,
    ::testing::Values(Refused{settings::kFixedStep, "0"}, Refused{settings::kFixedStep, "0.0000001"},
                      Refused{settings::kFixedStep, "-0.02"}, Refused{settings::kFixedStep, "nan"},
                      Refused{settings::kFixedStep, "inf"}, Refused{settings::kFixedStep, "5"},
                      Refused{settings::kFixedStep, "fast"}, Refused{settings::kHttpTimeout, "inf"},
                      Refused{settings::kHttpTimeout, "0"}, Refused{settings::kHttpTimeout, "1e9"},
                      Refused{settings::kHttpMaxReply, "-1"}, Refused{settings::kHttpMaxReply, "1.5"},
                      Refused{settings::kHttpMaxReply, "99999999999"}, Refused{settings::kNetReachable, "maybe"}));

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    settings::reset();
    dir_ = std::filesystem::temp_directory_path() / ("settings-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    file_ = (dir_ / "settings.ini").string();
  }
  void TearDown() override {
    settings::reset();
    std::filesystem::remove_all(dir_);
  }
  void write(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }
  std::filesystem::path dir_;
  std::string file_;
};

TEST_F(SettingsFile, AByteOrderMarkDoesNotHideTheFirstKey) {
  write("\xEF\xBB\xBFtime.fixed_step=0.05\n");
  EXPECT_TRUE(settings::load_file(file_));
  EXPECT_EQ(settings::get(settings::kFixedStep), "0.05");
}

TEST_F(SettingsFile, JunkCostsAFewLogLines) {
  std::string junk;
  for (int i = 0; i < 5000; ++i) junk += "junk\n";
  write(junk + "time.fixed_step=0.05\n");
  LogCapture log;
  EXPECT_TRUE(settings::load_file(file_));
  ASSERT_EQ(log.lines.size(), 4u);
  EXPECT_NE(log.lines.back().find("4997 more"), std::string::npos) << log.lines.back();
  EXPECT_EQ(settings::get(settings::kFixedStep), "0.05");
}

// A FIFO would block the start before its first frame; a huge file would be read whole.
TEST_F(SettingsFile, WhatIsNotASmallRegularFileIsNotRead) {
  ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
  LogCapture log;
  EXPECT_FALSE(settings::load_file(file_));
  EXPECT_EQ(log.lines.size(), 1u);
  std::filesystem::remove(file_);
  write("time.fixed_step=0.05\n");
  std::filesystem::resize_file(file_, 1 << 30);
  EXPECT_FALSE(settings::load_file(file_));
  EXPECT_EQ(settings::get(settings::kFixedStep), "0.02");
}

TEST_F(SettingsFile, AMissingFileChangesNothingAndSaysNothing) {
  LogCapture log;
  EXPECT_TRUE(settings::load_file((dir_ / "none.ini").string()));
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(settings::get(settings::kFixedStep), "0.02");
}

// Each line on its own: comments, blank lines and spaces round a key or value are no fault; a
// line without '=' (or with nothing before it) is named with its line number and skipped, and a
// value out of range keeps the one in use. The lines after a bad one still count.
TEST_F(SettingsFile, EachLineStandsAlone) {
  write(
      "# a comment\n"
      "\n"
      "   \n"
      "  time.fixed_step = 0.04  \r\n"
      "no equals sign\n"
      "=0.5\n"
      "net.timeout_seconds=0\n"
      "net.max_reply_bytes=2048\n");
  LogCapture log;
  EXPECT_TRUE(settings::load_file(file_));
  EXPECT_EQ(settings::get(settings::kFixedStep), "0.04");
  EXPECT_EQ(settings::get(settings::kHttpMaxReply), "2048");
  EXPECT_EQ(settings::get(settings::kHttpTimeout), "15");
  std::string all;
  for (const std::string& l : log.lines) all += l + "\n";
  EXPECT_NE(all.find("settings.ini:5 is not KEY=VALUE"), std::string::npos) << all;
  EXPECT_NE(all.find("settings.ini:6 is not KEY=VALUE"), std::string::npos) << all;
  EXPECT_NE(all.find("net.timeout_seconds=0 refused"), std::string::npos) << all;
  EXPECT_EQ(all.find(":1 "), std::string::npos) << all;  // the comment is not a fault
}

// The game reads the data folder's settings.ini, then --settings FILE, then each --set: a later
// source wins key by key, and a key only an earlier one names keeps that one's value.
TEST_F(SettingsFile, LaterSourcesWinKeyByKey) {
  write("time.fixed_step=0.04\nnet.max_reply_bytes=2048\n");
  const std::string second = (dir_ / "second.ini").string();
  std::ofstream(second) << "time.fixed_step=0.03\n";
  EXPECT_TRUE(settings::load_file(file_));
  EXPECT_TRUE(settings::load_file(second));
  EXPECT_EQ(settings::get(settings::kFixedStep), "0.03");
  EXPECT_EQ(settings::get(settings::kHttpMaxReply), "2048");
  EXPECT_TRUE(settings::set_from_argument("time.fixed_step=0.01"));
  EXPECT_EQ(settings::get(settings::kFixedStep), "0.01");
  EXPECT_EQ(settings::get(settings::kHttpMaxReply), "2048");
}
// What the command line asks of the settings and how the game answers: the whole output of a
// one-frame headless run, which must be the one line that names the fault.
TEST_F(SettingsFile, CommandLineFaultsAreNamedInOneLine) {
  struct Case {
    std::string args;
    int exit_status;
    std::string line;
  };
  const std::string missing = (dir_ / "no-such.ini").string();
  for (const Case& c : {Case{"--settings " + missing, 2, "settings: " + missing + " does not exist"},
                        Case{"--set no.such.key=1", 0, "settings: unknown key no.such.key; ignored"}}) {
    std::string output;
    const int rc = testing_support::run_command(
        std::string(ESCAPE_BIN) + " --headless --frames 1 --data-dir " + (dir_ / "data").string() + " " + c.args,
        &output);
    EXPECT_EQ(rc, c.exit_status) << c.args << "\n" << output;
    EXPECT_EQ(output, c.line + "\n") << c.args;
  }
  write("no.such.key=2\ntime.fixed_step=0.04\n");
  std::vector<std::string> lines;
  const int sink = engine::log::add_sink([&](std::string_view l) { lines.emplace_back(l); });
  EXPECT_TRUE(settings::load_file(file_));
  engine::log::remove_sink(sink);
  EXPECT_EQ(lines, std::vector<std::string>{"settings: unknown key no.such.key; ignored"});
  EXPECT_EQ(settings::get(settings::kFixedStep), "0.04");
}

}  // namespace
