/*
 * Runs the contact server program as a child process and reads its stored messages back through a
 * second, short run of the same program. The constructor spawns the server and waits for the line
 * that announces its port; until that arrives port_ stays 0 and running() is false. Both uses go
 * through spawn(), whose caller owns the pipe's read end and must reap the pid.
 */
#include "support/contact_server.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <sstream>

extern char** environ;

namespace testing_support {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path contact_server_binary() {
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "contact-server" / "contact-server";
}

std::pair<pid_t, int> spawn(const std::vector<std::string>& args) {
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 puts on its stdout
  // does not inherit the flag and stays open.
  if (pipe2(fds, O_CLOEXEC) != 0) return {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or read_all() would never see end of file after the child
  // exits.
  close(fds[1]);
  return {pid, fds[0]};
}

// Reads one byte at a time so that nothing after the newline is taken from the pipe. End of file
// before a newline gives nullopt, and the partial line is dropped.
std::optional<std::string> read_line(int fd, std::chrono::milliseconds limit) {
  std::string line;
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // The 50 ms wait lets the loop look at the deadline again even when the child stays silent.
    if (::poll(&p, 1, 50) <= 0) continue;
    char c;
    if (read(fd, &c, 1) != 1) return std::nullopt;
    if (c == '\n') return line;
    line += c;
  }
  return std::nullopt;
}

std::string read_all(int fd) {
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  return out;
}

ContactServer::ContactServer(std::vector<std::string> extra, std::string db) : db_(std::move(db)) {
  if (db_.empty()) {
    std::random_device rd;
    // A non-empty dir_ also marks the folder as this object's own; with a caller's database it
    // stays empty and the destructor deletes nothing.
    dir_ = fs::temp_directory_path() / ("contact-server-" + std::to_string(rd()));
    fs::create_directories(dir_);
    db_ = (dir_ / "messages.db").string();
  }
  std::vector<std::string> args = {contact_server_binary().string(), "--host", "127.0.0.1", "--port", "0", "--db", db_};
  args.insert(args.end(), extra.begin(), extra.end());
  std::tie(pid_, out_) = spawn(args);
  if (pid_ < 0) return;
  const auto line = read_line(out_, std::chrono::seconds(10));
  const std::string prefix = "listening on 127.0.0.1:";
  if (line && line->rfind(prefix, 0) == 0) port_ = std::stoi(line->substr(prefix.size()));
}

ContactServer::~ContactServer() {
  stop();
  if (!dir_.empty()) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
}

// Can be called again: pid_ and out_ go back to -1, so the destructor's call after an explicit
// stop neither signals nor closes anything twice. The wait also ensures the server has ended
// before its folder is removed.
void ContactServer::stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  if (out_ >= 0) close(out_);
  out_ = -1;
}

std::vector<nlohmann::json> ContactServer::messages() const {
  auto [pid, fd] = spawn({contact_server_binary().string(), "--list", "--db", db_});
  // The output is drained before the wait; a child blocked on a full pipe would otherwise never
  // exit. Each non-empty line is one JSON value.
  std::string out = read_all(fd);
  close(fd);
  if (pid > 0) waitpid(pid, nullptr, 0);
  std::vector<nlohmann::json> rows;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) rows.push_back(nlohmann::json::parse(line));
  return rows;
}

}  // namespace testing_support
