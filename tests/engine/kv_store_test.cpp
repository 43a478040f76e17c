// The key-value store: escaping, reopening, damage detection, and durability against a writer that
// is killed mid-flush.
#include "engine/store/kv_store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/sys/log.hpp"
#include "memory_files_support.hpp"

namespace {
namespace fs = std::filesystem;
using engine::store::KeyValueStore;

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "kv-store-test-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

class LogCapture {
 public:
  LogCapture() {
    id_ = engine::log::add_sink([this](std::string_view l) { lines.emplace_back(l); });
  }
  ~LogCapture() { engine::log::remove_sink(id_); }
  std::vector<std::string> lines;

 private:
  int id_;
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& p, const std::string& content) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << content;
}

std::string all_bytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s;
}

TEST(KeyValueStore, FlushedEntriesSurviveReopenWhateverTheirBytes) {
  TempDir dir;
  const fs::path file = dir.path() / "store.kv";
  const std::map<std::string, std::string> entries = {
      {"plain", "value"},
      {"", "empty key"},
      {"empty value", ""},
      {"tab\there", "line\nbreak\r\n"},
      {"back\\slash", "\\x41 is not an escape here\\"},
      {"utf-8 \xE3\x81\x82", "\xF0\x9F\x94\x91"},
      {all_bytes(), all_bytes()},
      {"long", std::string(100000, 'z')},
  };
  {
    KeyValueStore store;
    EXPECT_TRUE(store.open(file.string()));  // no file yet: an empty store
    for (const auto& [k, v] : entries) store.set(k, v);
    store.set("plain", "replaced");
    ASSERT_TRUE(store.flush());
  }
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));

  LogCapture log;
  KeyValueStore again;
  ASSERT_TRUE(again.open(file.string()));
  EXPECT_TRUE(log.lines.empty());
  for (const auto& [k, v] : entries) {
    EXPECT_EQ(again.get(k), k == "plain" ? "replaced" : v) << k;
  }
  EXPECT_EQ(again.get("missing"), std::nullopt);
}

TEST(KeyValueStore, OpenReplacesAndCloseForgets) {
  TempDir dir;
  KeyValueStore store;
  store.open((dir.path() / "a.kv").string());
  store.set("k", "from a");
  ASSERT_TRUE(store.flush());
  store.open((dir.path() / "b.kv").string());
  EXPECT_EQ(store.get("k"), std::nullopt);
  store.close();
  EXPECT_FALSE(store.flush());
}

// A line's checksum is the standard CRC-32 of "key TAB value", so the files of every earlier
// build read back, and a flush writes the same checksums.
TEST(KeyValueStore, LineChecksumsAreTheStandardCrc32) {
  const std::string lines = "7038c45f\tGmLev\t2\n4a5ae849\tBGMVolume\t0.75\n44e3f0bd\ta\t\n";
  TempDir dir;
  const fs::path file = dir.path() / "store.kv";
  write_file(file, "escape-kv 1\n" + lines);
  KeyValueStore store;
  ASSERT_TRUE(store.open(file.string()));
  EXPECT_EQ(store.get("GmLev"), "2");
  EXPECT_EQ(store.get("BGMVolume"), "0.75");
  EXPECT_EQ(store.get("a"), "");
  store.set("GmLev", "2");
  ASSERT_TRUE(store.flush());
  const std::string written = read_file(file);
  for (const char* line : {"7038c45f\tGmLev\t2\n", "4a5ae849\tBGMVolume\t0.75\n", "44e3f0bd\ta\t\n"})
    EXPECT_NE(written.find(line), std::string::npos) << line << " not in\n" << written;
}

TEST(KeyValueStore, DamagedLinesAreSkippedOneLogLineEach) {
  TempDir dir;
  const fs::path file = dir.path() / "store.kv";
  {
    KeyValueStore store;
    store.open(file.string());
    store.set("alpha", "1");
    store.set("bravo", "2");
    store.set("charlie", "3");
    store.set("delta", "4");
    ASSERT_TRUE(store.flush());
  }
  // Flip one byte of bravo's value, cut charlie's line short, and add junk and a bad escape
  // (with a correct checksum of its own, to show the escape check does not rely on it).
  std::string text = read_file(file);
  text.replace(text.find("\t2\n"), 3, "\t3\n");
  auto charlie = text.find("charlie");
  text.erase(charlie + 4, text.find('\n', charlie) - charlie - 4);
  text += "not a store line\n";
  text += "aac9216c\tkey\t\\q\n";
  write_file(file, text);

  LogCapture log;
  KeyValueStore store;
  EXPECT_TRUE(store.open(file.string()));
  EXPECT_EQ(store.get("alpha"), "1");
  EXPECT_EQ(store.get("delta"), "4");
  EXPECT_EQ(store.get("bravo"), std::nullopt);
  EXPECT_EQ(store.get("charlie"), std::nullopt);
  EXPECT_EQ(store.get("key"), std::nullopt);
  ASSERT_EQ(log.lines.size(), 4u);
  for (const auto& line : log.lines) EXPECT_NE(line.find("damaged"), std::string::npos) << line;

  // The next flush writes a clean file again.
  ASSERT_TRUE(store.flush());
  LogCapture later;
  EXPECT_TRUE(store.open(file.string()));
  EXPECT_TRUE(later.lines.empty());
  EXPECT_EQ(store.get("delta"), "4");
}

TEST(KeyValueStore, FileThatIsNotAStoreIsSkippedWhole) {
  TempDir dir;
  const fs::path file = dir.path() / "store.kv";
  for (const std::string& content : {std::string(), std::string("\x89PNG\r\n\x1a\n"), all_bytes()}) {
    write_file(file, content);
    LogCapture log;
    KeyValueStore store;
    EXPECT_FALSE(store.open(file.string()));
    EXPECT_EQ(log.lines.size(), 1u);
    // Still usable, and its next flush replaces the damaged file.
    store.set("k", "v");
    ASSERT_TRUE(store.flush());
    KeyValueStore again;
    EXPECT_TRUE(again.open(file.string()));
    EXPECT_EQ(again.get("k"), "v");
  }
}

// What can lie at the store's path instead of a store. Each is moved aside whole, reported once,
// and the store starts empty; nothing of it is read into memory, and nothing waits on it.
struct Unusable {
  const char* name;
  std::function<void(const fs::path&)> plant;
  const char* reason;
};
void PrintTo(const Unusable& u, std::ostream* os) { *os << u.name; }

class UnusableStoreFile : public ::testing::TestWithParam<Unusable> {};

TEST_P(UnusableStoreFile, IsKeptAsideReportedAndReplacedByAFreshStore) {
  TempDir dir;
  const fs::path file = dir.path() / "preferences.kv";
  const fs::path bad = dir.path() / "preferences.kv.bad";
  write_file(bad, "an older damaged store");
  GetParam().plant(file);
  const auto planted = fs::symlink_status(file).type();

  LogCapture log;
  KeyValueStore store;
  EXPECT_FALSE(store.open(file.string()));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find(GetParam().reason), std::string::npos) << log.lines[0];
  EXPECT_NE(log.lines[0].find("preferences.kv.bad"), std::string::npos) << log.lines[0];
  EXPECT_EQ(fs::symlink_status(bad).type(), planted);  // the last damaged one is the one kept
  EXPECT_EQ(store.get("GmLev"), std::nullopt);

  store.set("GmLev", "1");
  ASSERT_TRUE(store.flush());
  KeyValueStore again;
  EXPECT_TRUE(again.open(file.string()));
  EXPECT_EQ(again.get("GmLev"), "1");
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnusableStoreFile,
    ::testing::Values(
        Unusable{"DamagedHeader", [](const fs::path& p) { write_file(p, "escape-kv 9\nGmLev\t2\n"); },
                 "not a store file"},
        Unusable{"Folder", [](const fs::path& p) { fs::create_directory(p); }, "not a regular file"},
        Unusable{"Fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
        Unusable{"LinkToDevZero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
        Unusable{"SparseEightGigabytes",
                 [](const fs::path& p) {
                   write_file(p, "escape-kv 1\n");
                   fs::resize_file(p, 8ull << 30);
                 },
                 "larger than"},
        Unusable{
            "JustOverTheCap",
            [](const fs::path& p) { write_file(p, "escape-kv 1\n" + std::string(engine::store::kMaxFileBytes, 'x')); },
            "larger than"}));

TEST(KeyValueStore, UnreadableFileIsKeptAsideAndNeverOverwritten) {
  const std::string file = "/data/preferences.kv";
  const std::string progress = "escape-kv 1\n00000000\tGmLev\t2\n";
  {
    // The read fails (no permission, an I/O error): the file is moved aside before anything else.
    testing_support::MemoryFiles disk(std::map<std::string, std::string>{{file, progress}});
    disk.failing_calls = {0};
    LogCapture log;
    KeyValueStore store(&disk);
    EXPECT_FALSE(store.open(file));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("cannot be read"), std::string::npos) << log.lines[0];
    store.set("GmLev", "0");
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(disk.files().at(file + ".bad"), progress);
  }
  {
    // It cannot even be moved aside: then no save replaces it.
    testing_support::MemoryFiles disk(std::map<std::string, std::string>{{file, progress}});
    disk.failing_calls = {0, 2};  // the read, and the rename aside
    LogCapture log;
    KeyValueStore store(&disk);
    EXPECT_FALSE(store.open(file));
    store.set("GmLev", "0");
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(disk.files().at(file), progress);
  }
}

TEST(KeyValueStore, LinkPlantedAtTheTemporaryNameIsNotFollowed) {
  TempDir dir;
  const fs::path file = dir.path() / "preferences.kv";
  const fs::path victim = dir.path() / "victim";
  write_file(victim, "keep me");
  fs::create_symlink(victim, file.string() + ".tmp");

  KeyValueStore store;
  store.open(file.string());
  store.set("k", "v");
  ASSERT_TRUE(store.flush());
  EXPECT_EQ(read_file(victim), "keep me");
  EXPECT_FALSE(fs::exists(fs::symlink_status(file.string() + ".tmp")));
  KeyValueStore again;
  EXPECT_TRUE(again.open(file.string()));
  EXPECT_EQ(again.get("k"), "v");
}

TEST(KeyValueStore, AFileOfJunkLinesCostsAFewLogLines) {
  TempDir dir;
  const fs::path file = dir.path() / "store.kv";
  std::string junk = "escape-kv 1\n";
  for (int i = 0; i < 100000; ++i) junk += "junk line\n";
  write_file(file, junk);
  LogCapture log;
  KeyValueStore store;
  EXPECT_TRUE(store.open(file.string()));
  ASSERT_EQ(log.lines.size(), 4u);
  EXPECT_NE(log.lines.back().find("99997 more damaged lines"), std::string::npos) << log.lines.back();
}

TEST(KeyValueStore, FlushIntoMissingFolderFailsWithLogLine) {
  TempDir dir;
  KeyValueStore store;
  store.open((dir.path() / "gone" / "store.kv").string());
  store.set("k", "v");
  LogCapture log;
  EXPECT_FALSE(store.flush());
  EXPECT_EQ(log.lines.size(), 1u);
}

// Saves written beside the caller land as asked: the newest of those asked for, never an older
// one after a later flush, all of them before background writing ends, and a failure is logged
// on the caller's thread.
TEST(KeyValueStore, BackgroundSavesLandInOrderAndFailuresAreLogged) {
  TempDir dir;
  const std::string path = (dir.path() / "store.kv").string();
  auto on_disk = [&] {
    KeyValueStore reader;
    reader.open(path);
    return reader.get("k").value_or("");
  };
  KeyValueStore store;
  store.write_in_background(true);
  store.open(path);
  for (int i = 1; i <= 20; ++i) {
    store.set("k", std::to_string(i));
    store.save();
  }
  store.wait_written();
  EXPECT_EQ(on_disk(), "20");

  store.set("k", "older");
  store.save();
  store.set("k", "newer");
  EXPECT_TRUE(store.flush());
  EXPECT_EQ(on_disk(), "newer");
  store.wait_written();
  EXPECT_EQ(on_disk(), "newer") << "a save asked for first landed after the flush";

  store.set("k", "last");
  store.save();
  store.write_in_background(false);
  EXPECT_EQ(on_disk(), "last");

  KeyValueStore lost;
  lost.write_in_background(true);
  lost.open((dir.path() / "gone" / "store.kv").string());
  lost.set("k", "v");
  LogCapture log;
  lost.save();
  lost.wait_written();
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("store: cannot"), std::string::npos) << log.lines[0];
}

TEST(KeyValueStore, PreferencesLiveInDataFolder) {
  TempDir dir;
  const fs::path data = dir.path() / "nested" / "data";
  ASSERT_TRUE(engine::store::open_preferences(data.string()));
  engine::store::preferences().set("k", "v");
  ASSERT_TRUE(engine::store::preferences().flush());
  EXPECT_TRUE(fs::exists(data / "preferences.kv"));
  engine::store::preferences().close();
}

// Reads whole 8-byte reports from the pipe until the writer end is closed.
std::vector<long> read_reports(int fd, std::string& pending) {
  std::vector<long> out;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buf, static_cast<std::size_t>(n));
  }
  std::size_t whole = pending.size() / sizeof(long) * sizeof(long);
  for (std::size_t i = 0; i < whole; i += sizeof(long)) {
    long v;
    std::memcpy(&v, pending.data() + i, sizeof v);
    out.push_back(v);
  }
  pending.erase(0, whole);
  return out;
}

// A child process saves an increasing counter (and a few other entries) and reports each value once
// its flush has returned. It is killed at random moments; every reported value must be on disk, and
// the file must always load without damage.
TEST(KeyValueStore, KilledWriterLeavesOldOrNewFileNeverATornOne) {
  TempDir dir;
  const std::string file = (dir.path() / "crash.kv").string();
  const std::string odd_key = "odd\tkey\n\\";
  const std::string odd_value = all_bytes();
  constexpr int kSlots = 5;
  // KV_KILL_SEED repeats a run; KV_KILL_ROUNDS makes it longer (CI runs 1,000 kills).
  const char* seed_text = std::getenv("KV_KILL_SEED");
  const char* rounds_text = std::getenv("KV_KILL_ROUNDS");
  const unsigned seed = seed_text ? static_cast<unsigned>(std::stoul(seed_text)) : std::random_device{}();
  const int rounds = rounds_text ? std::stoi(rounds_text) : 12;
  std::printf("kill test: seed %u, %d kills (KV_KILL_SEED=%u repeats it)\n", seed, rounds, seed);
  SCOPED_TRACE("KV_KILL_SEED=" + std::to_string(seed));
  std::mt19937 rng(seed);
  std::map<std::string, long> reported;  // largest flushed value per key
  long next = 1;

  for (int round = 0; round < rounds; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      KeyValueStore store;
      store.open(file);
      // Enough padding that a write takes several system calls' worth of time.
      store.set("padding", std::string(200000, 'p'));
      for (long n = next;; ++n) {
        store.set("counter", std::to_string(n));
        store.set("slot" + std::to_string(n % kSlots), std::to_string(n));
        store.set(odd_key, odd_value);
        if (!store.flush()) ::_exit(2);
        if (::write(fds[1], &n, sizeof n) != sizeof n) ::_exit(3);
      }
    }
    ::close(fds[1]);
    if (round % 3 != 0) {
      // Most rounds let the child flush at least once before the kill.
      long first;
      ASSERT_EQ(::read(fds[0], &first, sizeof first), static_cast<ssize_t>(sizeof first));
      reported["counter"] = std::max(reported["counter"], first);
      reported["slot" + std::to_string(first % kSlots)] = first;
    }
    ::usleep(std::uniform_int_distribution<unsigned>(0, 30000)(rng));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child failed: " << status;
    std::string pending;
    for (long n : read_reports(fds[0], pending)) {
      reported["counter"] = std::max(reported["counter"], n);
      reported["slot" + std::to_string(n % kSlots)] = n;
    }
    ::close(fds[0]);

    LogCapture log;
    KeyValueStore store;
    ASSERT_TRUE(store.open(file));
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    for (const auto& [key, value] : reported) {
      auto stored = store.get(key);
      ASSERT_TRUE(stored.has_value()) << key << " round " << round;
      EXPECT_GE(std::stol(*stored), value) << key << " round " << round;
    }
    if (auto counter = store.get("counter")) {
      EXPECT_EQ(store.get(odd_key), odd_value);
      next = std::stol(*counter) + 1;
    }
  }
  EXPECT_GT(reported["counter"], 0);
  std::printf("kill test: %d kills, last flushed counter %ld, seed %u\n", rounds, reported["counter"], seed);
}

// The preferences save through the platform: a platform whose storage fails at a chosen call
// keeps the old store and the failure is reported; a read that fails starts empty with the old
// file kept aside, never lost.
TEST(KeyValueStore, ThePlatformsFailingStorageKeepsTheOldStoreAndSaysSo) {
  testing_support::FaultyPlatform platform;
  engine::platform::set_current(&platform);
  std::vector<std::string> lines;
  const int sink = engine::log::add_sink([&](std::string_view l) { lines.emplace_back(l); });
  auto& prefs = engine::store::preferences();
  ASSERT_TRUE(engine::store::open_preferences("/data"));
  prefs.set("GmLev", "1");
  ASSERT_TRUE(prefs.flush());
  const auto before = platform.disk.files();
  lines.clear();

  platform.disk.failing_calls = {platform.disk.calls() + 2};  // the write of the new file
  prefs.set("GmLev", "2");
  EXPECT_FALSE(prefs.flush());
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(platform.disk.files(), before) << "the old store, and no temporary file, is what is left";

  platform.disk.failing_calls = {platform.disk.calls()};  // the read on the next start
  lines.clear();
  engine::store::open_preferences("/data");
  EXPECT_EQ(prefs.get("GmLev"), std::nullopt);
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(platform.disk.files()["/data/preferences.kv.bad"], before.at("/data/preferences.kv"));

  engine::log::remove_sink(sink);
  engine::platform::set_current(nullptr);
}

}  // namespace
