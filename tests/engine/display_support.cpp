/*
 * Gives tests an X display and a way to run shell commands. When DISPLAY is unset or empty, a
 * child process becomes Xvfb and reports its display number through a pipe; the number goes into
 * DISPLAY, so later calls return at once. The child's pid stays in a static object whose
 * destructor ends the server.
 */
#include "display_support.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace testing_support {
namespace {

// The Xvfb this process started, stopped at exit.
struct PrivateServer {
  pid_t pid = -1;
  ~PrivateServer() {
    // With pid still -1, kill would signal every process it may reach.
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};
PrivateServer g_server;

bool start_xvfb(std::string* display, std::string* why) {
  int fds[2];
  if (pipe(fds) != 0) {
    *why = "no pipe";
    return false;
  }
  pid_t pid = fork();
  if (pid < 0) {
    *why = "cannot fork";
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
    }
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    // Reached only when exec fails; _exit keeps the child from running the parent's exit handlers
    // and static destructors.
    _exit(127);
  }
  // While the parent held this write end, the read below could not see end of file if Xvfb died.
  close(fds[1]);
  // Xvfb writes the display number it took once it accepts connections.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (poll(&p, 1, 10000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    *why = "Xvfb did not start";
    return false;
  }
  g_server.pid = pid;
  *display = ":" + number;
  return true;
}

}  // namespace

bool ensure_display(std::string* why) {
  const char* d = std::getenv("DISPLAY");
  if (d && *d) return true;
  std::string display;
  if (!start_xvfb(&display, why)) return false;
  setenv("DISPLAY", display.c_str(), 1);
  return true;
}

int run_command(const std::string& command, std::string* output) {
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  std::size_t n;
  output->clear();
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) output->append(buf, n);
  int status = pclose(p);
  // A command ended by a signal gives -1, as a failed popen does.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support

// Sanitizer builds: the session bus library that SDL's video opens keeps its buffers until exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
