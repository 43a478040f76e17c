// The reference contact server for tests: started on a free loopback port, stopped with the
// object. Also the small process helpers that starting it needs.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// <build>/tools/contact-server/contact-server, beside the test binary's <build>/tests.
std::filesystem::path contact_server_binary();

// Starts a program with its stdout on a pipe; returns the pid (-1 on failure) and the read end.
std::pair<pid_t, int> spawn(const std::vector<std::string>& args);
// Reads up to the first newline, giving up after the limit.
std::optional<std::string> read_line(int fd, std::chrono::milliseconds limit);
// Reads until end of file.
std::string read_all(int fd);

class ContactServer {
 public:
  // extra: more switches (--refuse, --reply-raw TEXT). db: the database file; empty for one in
  // a temporary folder of the server's own, removed with it.
  explicit ContactServer(std::vector<std::string> extra = {}, std::string db = "");
  ~ContactServer();
  ContactServer(const ContactServer&) = delete;
  ContactServer& operator=(const ContactServer&) = delete;

  void stop();
  bool running() const { return port_ > 0; }
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path = "/webreq/gamemsg_ins01.cgi") const { return base_url() + path; }
  const std::string& db() const { return db_; }
  // The stored messages, oldest first.
  std::vector<nlohmann::json> messages() const;

 private:
  std::filesystem::path dir_;
  std::string db_;
  pid_t pid_ = -1;
  int out_ = -1;
  int port_ = 0;
};

}  // namespace testing_support
