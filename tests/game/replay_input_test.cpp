// Hostile replay scripts and command lines: every one ends with status 2 (a script or usage
// error) or 1 (a failed expectation with a bounded message), never with a crash, a hang or 0.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
namespace fs = std::filesystem;

// Runs the game binary as a child process with broken or hostile input and checks the exit status
// and, for scripts, how much was printed. Each Script case is written to a file that run() passes
// on with --replay, while the command line test hands its arguments to run() directly; both
// compare the returned Outcome with a fixed status. The scratch folders carry the process id, so
// test processes running side by side do not share files.
std::string nest(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

struct Outcome {
  int status = -1;
  std::string output;
};

// The command goes through a shell, which splits args at spaces, and 2>&1 puts error messages into
// the same captured output.
Outcome run(const std::string& args) {
  const std::string cmd = std::string(ESCAPE_BIN) + " --headless --content " + ESCAPE_FIXTURES_DIR +
                          "/engine --scene Fixture " + args + " 2>&1";
  Outcome r;
  FILE* p = ::popen(cmd.c_str(), "r");
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
  const int raw = ::pclose(p);
  // A death by signal becomes 128 plus its number, for example 139 for signal 11, so a crash
  // cannot pass for the expected 1 or 2.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return r;
}

struct Script {
  const char* name;
  std::string text;
  int status;
};
// GoogleTest picks this up to print the parameter; the name alone keeps a text of 100000
// characters out of the test output.
void PrintTo(const Script& s, std::ostream* os) { *os << s.name; }

class HostileScript : public ::testing::TestWithParam<Script> {};

TEST_P(HostileScript, EndsWithItsStatusAndABoundedMessage) {
  const fs::path dir = fs::temp_directory_path() / ("replay-input-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path script = dir / "script.replay";
  // The temporary stream closes at the end of this statement, so the script is fully written
  // before the child opens it.
  std::ofstream(script) << GetParam().text << "\n";
  const Outcome r = run("--data-dir " + (dir / "data").string() + " --replay " + script.string());
  EXPECT_EQ(r.status, GetParam().status) << r.output.substr(0, 2000);
  // The ExpectedLongFails value alone is 100000 characters, so a message that repeated it whole
  // would break this limit.
  EXPECT_LT(r.output.size(), 4000u);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, HostileScript,
    ::testing::Values(Script{"TapNumberTooLarge", "tap 1e99 10", 2}, Script{"TapNotANumber", "tap 1-2 3", 2},
                      Script{"TapDots", "tap . .", 2}, Script{"FramesHuge", "frames 99999999999999999999", 2},
                      Script{"SecondsNegative", "seconds -5", 2}, Script{"ResizeHuge", "resize 100000 100000", 2},
                      Script{"ResizeText", "resize wide tall", 2}, Script{"SlideNotANumber", "slide Window 1e99", 2},
                      Script{"ExpectedNestedDeep", "expect /frame " + nest(100000), 2},
                      Script{"ExpectedNestedFails", "expect /frame " + nest(60), 1},
                      Script{"ExpectedLongFails", "expect /frame \"" + std::string(100000, 'x') + "\"", 1},
                      Script{"ShotToAFullDevice", "shot /dev/full", 2},
                      Script{"ShotIntoNoFolder", "shot /no/such/folder/shot.png", 2}));

// The size 4294967396 is 2^32 + 100 and would look like a valid 100 if it were cut to 32 bits.
TEST(HostileCommandLine, IsRefusedWithStatusTwo) {
  const fs::path dir = fs::temp_directory_path() / ("replay-args-" + std::to_string(::getpid()));
  // The script path itself is made a directory, so --replay names something that exists but is no
  // readable script.
  fs::create_directories(dir / "folder.replay");
  for (const std::string& args :
       {"--replay " + (dir / "folder.replay").string(), std::string("--size 4294967396x4294967396"),
        std::string("--size 100x100x100"), std::string("--size x100"), std::string("--frames -1"),
        std::string("--frames 1e3")}) {
    const Outcome r = run("--data-dir " + (dir / "data").string() + " " + args);
    EXPECT_EQ(r.status, 2) << args << "\n" << r.output;
  }
  fs::remove_all(dir);
}

}  // namespace
