// Device facts and services: the device id's persistence and the URL opener.
#include "engine/sys/system.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/headless/headless_platform.hpp"
#include "engine/sys/log.hpp"
#include "engine/sys/settings.hpp"

namespace {
namespace fs = std::filesystem;

// Gives each test an empty temporary folder. The data folder is a process-wide setting, so the one
// in force before the test is put back afterwards, before the temporary folder is deleted.
class SystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Read before anything that can fail, since TearDown restores it even when SetUp stops early.
    saved_dir_ = engine::sys::data_dir();
    std::string tmpl = (fs::temp_directory_path() / "system-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
  }
  void TearDown() override {
    engine::sys::set_data_dir(saved_dir_);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path root_;
  std::string saved_dir_;
};

// The form a device id must have: exactly 32 digits, lowercase hexadecimal only, so "AB" fails on
// both length and case.
bool is_hex_id(const std::string& s) {
  return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST_F(SystemTest, DeviceIdIsKeptInDataFolder) {
  const fs::path a = root_ / "a";
  engine::sys::set_data_dir(a.string());
  const std::string id = engine::sys::device_id();
  EXPECT_TRUE(is_hex_id(id)) << id;
  // A second call must not make a new id.
  EXPECT_EQ(engine::sys::device_id(), id);

  // Another folder is another device; coming back reads the kept id from its file.
  engine::sys::set_data_dir((root_ / "b").string());
  const std::string other = engine::sys::device_id();
  EXPECT_TRUE(is_hex_id(other));
  EXPECT_NE(other, id);
  engine::sys::set_data_dir(a.string());
  EXPECT_EQ(engine::sys::device_id(), id);
  std::string line;
  // The id is the first line of the file, without anything before or after it.
  std::getline(std::ifstream(a / "device-id"), line);
  EXPECT_EQ(line, id);
}

// A file whose content is not a valid id leads to a new id and one log line, and the new id has to
// be written over the old content.
TEST_F(SystemTest, UnreadableDeviceIdFileIsReplaced) {
  fs::create_directories(root_ / "c");
  std::ofstream(root_ / "c" / "device-id") << "not-an-id\n";
  engine::sys::set_data_dir((root_ / "c").string());
  std::vector<std::string> lines;
  // The sink holds a reference to lines, so it is removed before lines goes out of scope.
  int sink = engine::log::add_sink([&](std::string_view l) { lines.emplace_back(l); });
  const std::string id = engine::sys::device_id();
  engine::log::remove_sink(sink);
  EXPECT_TRUE(is_hex_id(id));
  EXPECT_EQ(lines.size(), 1u);
  // Leaving the folder and coming back, as in the test above, checks the id that was stored and
  // not just the last one returned.
  engine::sys::set_data_dir("");
  engine::sys::set_data_dir((root_ / "c").string());
  EXPECT_EQ(engine::sys::device_id(), id);
}

// Five calls run against one platform object whose state changes between them, so their order
// matters: both lists at the end are compared in call order.
TEST(System, OpenUrlGoesToThePlatformAndItsRefusalToTheLog) {
  engine::platform::Headless platform;
  engine::platform::set_current(&platform);
  std::vector<std::string> lines;
  int sink = engine::log::add_sink([&](std::string_view l) { lines.emplace_back(l); });
  engine::sys::open_url("https://example.org/b");
  // The store's own links have no opener on a desktop: its web page stands in, and the log
  // says so; without a web page set, or on a platform that opens them, the link goes on as it is.
  engine::sys::open_url("market://details?id=x");
  // Turns the web page off for the next call only; the reset after it ends the override.
  engine::settings::set(engine::settings::kStoreWebUrl, "");
  engine::sys::open_url("market://details?id=x");
  engine::settings::reset();
  platform.store_links = true;  // a phone: the store's app takes its own link
  engine::sys::open_url("market://details?id=y");
  // Set last, so that just the final call is refused.
  platform.open_url_failure = "no opener";
  engine::sys::open_url("https://example.org/c");
  engine::log::remove_sink(sink);
  // The platform is a local object, so it must stop being the current one before the test returns.
  engine::platform::set_current(nullptr);
  // Two of the five calls log: the first store link, which is replaced by its web page, and the
  // refused one. The others pass silently.
  EXPECT_EQ(lines, (std::vector<std::string>{"open url: market://details?id=x cannot be opened on this system; "
                                             "opening https://play.google.com/store/apps/details?id=x instead",
                                             "open url https://example.org/c failed: no opener"}));
  // The refused address is listed too, because the platform records a request even when it fails;
  // the replaced store link appears only as its web page.
  EXPECT_EQ(platform.opened_urls,
            (std::vector<std::string>{"https://example.org/b", "https://play.google.com/store/apps/details?id=x",
                                      "market://details?id=x", "market://details?id=y", "https://example.org/c"}));
}

TEST(System, FactsAreFilledIn) {
  EXPECT_FALSE(engine::sys::device_name().empty());
  EXPECT_FALSE(engine::sys::product_name().empty());
  EXPECT_FALSE(engine::sys::version_text().empty());
  // The text needs at least one space, so a single word would fail; it is printed on failure.
  EXPECT_EQ(engine::sys::os_text().find(' ') != std::string::npos, true) << engine::sys::os_text();
  // The value changes with the clock, so one reading would say little about the range 0 to 999.
  for (int i = 0; i < 100; ++i) {
    int ms = engine::sys::local_millisecond();
    EXPECT_GE(ms, 0);
    EXPECT_LE(ms, 999);
  }
}

}  // namespace
