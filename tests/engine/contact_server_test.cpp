// The reference contact server against hostile peers, over raw sockets: slow clients hold no
// worker, lengths that disagree are refused, connections and posts are capped per address, and a
// message whose client left is not stored.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/contact_server.hpp"

namespace {
using testing_support::ContactServer;
using Clock = std::chrono::steady_clock;

const std::string kForm = "gameid=G&mladr=a%40b.c&msg=hello";

int connect_to(const ContactServer& server) {
  const int port = std::stoi(server.base_url().substr(server.base_url().rfind(':') + 1));
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void send_all(int fd, const std::string& text) { (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

// Everything the server writes until it closes (or the limit passes).
std::string read_reply(int fd, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  std::string out;
  const auto end = Clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buf[4096];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

std::string post(const std::string& body, const std::string& extra_headers = "") {
  return "POST /webreq/gamemsg_ins01.cgi HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Content-Length: " +
         std::to_string(body.size()) + "\r\n" + extra_headers + "\r\n" + body;
}

std::string round_trip(const ContactServer& server, const std::string& request) {
  int fd = connect_to(server);
  send_all(fd, request);
  std::string reply = read_reply(fd);
  ::close(fd);
  return reply;
}

int status_of(const std::string& reply) { return reply.size() > 12 ? std::stoi(reply.substr(9, 3)) : 0; }

TEST(ContactServerPeers, MalformedHeadsAreRefusedBeforeTheirBody) {
  ContactServer server;
  ASSERT_TRUE(server.running());
  const struct {
    const char* name;
    std::string request;
    int status;
  } cases[] = {
      {"two different lengths", post(kForm, "Content-Length: 5\r\n"), 400},
      {"a length list", post(kForm, "Content-Length: 33, 33\r\n"), 400},
      {"a negative length", "POST /webreq/gamemsg_ins01.cgi HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
      {"chunked",
       "POST /webreq/gamemsg_ins01.cgi HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 411},
      {"no length", "POST /webreq/gamemsg_ins01.cgi HTTP/1.1\r\nHost: x\r\n\r\n", 411},
      {"over the body cap", "POST /webreq/gamemsg_ins01.cgi HTTP/1.1\r\nContent-Length: 999999999\r\n\r\n", 413},
      {"a folded header", post(kForm, " folded\r\n"), 400},
      {"a head over 8 KiB", post(kForm, "X-Junk: " + std::string(9000, 'j') + "\r\n"), 431},
      {"not HTTP", "HELLO\r\n\r\n", 400},
  };
  for (const auto& c : cases) EXPECT_EQ(status_of(round_trip(server, c.request)), c.status) << c.name;
  // The same length twice is no conflict.
  EXPECT_EQ(status_of(round_trip(server, post(kForm, "Content-Length: " + std::to_string(kForm.size()) + "\r\n"))),
            200);
  EXPECT_EQ(server.messages().size(), 1u);
}

// Twenty clients sending their head a byte at a time once held every worker: a real post waited
// 30 s. Now it is answered at once, and the slow ones are dropped at their deadline.
TEST(ContactServerPeers, SlowClientsHoldNoOneElseUp) {
  ContactServer server({"--head-timeout", "2"});
  ASSERT_TRUE(server.running());
  std::vector<int> slow;
  for (int i = 0; i < 20; ++i) {
    slow.push_back(connect_to(server));
    send_all(slow.back(), "P");
  }
  const auto start = Clock::now();
  EXPECT_EQ(status_of(round_trip(server, post(kForm))), 200);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int fd : slow) send_all(fd, "O");
  }
  // Each slow one is closed once its two seconds are up, however it trickles.
  for (int fd : slow) {
    read_reply(fd, std::chrono::seconds(4));
    char byte;
    EXPECT_EQ(::recv(fd, &byte, 1, MSG_DONTWAIT), 0);
    ::close(fd);
  }
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(6));
  EXPECT_EQ(server.messages().size(), 1u);
}

TEST(ContactServerPeers, ConnectionsAndPostsAreCappedPerAddress) {
  ContactServer server({"--per-address", "4", "--posts-per-minute", "3"});
  ASSERT_TRUE(server.running());
  std::vector<int> held;
  for (int i = 0; i < 4; ++i) held.push_back(connect_to(server));
  int fifth = connect_to(server);
  EXPECT_EQ(status_of(read_reply(fifth)), 429);
  ::close(fifth);
  for (int fd : held) ::close(fd);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  std::vector<int> statuses;
  for (int i = 0; i < 5; ++i) statuses.push_back(status_of(round_trip(server, post(kForm))));
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 429, 429}));
  EXPECT_EQ(server.messages().size(), 3u);
}

TEST(ContactServerPeers, AMessageWhoseClientLeftIsNotStored) {
  ContactServer server;
  ASSERT_TRUE(server.running());
  int fd = connect_to(server);
  const std::string whole = post(kForm);
  send_all(fd, whole.substr(0, whole.size() - 3));  // the body cut short, then gone
  ::close(fd);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(status_of(round_trip(server, post(kForm))), 200);
  EXPECT_EQ(server.messages().size(), 1u);
}

}  // namespace

// Browsers read an answer from another origin only when the server says that origin may: the
// allowed origin's preflight gets a yes and its posts carry the header; any other origin gets
// neither, and a server told nothing allows no one.
TEST(ContactServerPeers, OnlyTheAllowedOriginMayReadAnswers) {
  const std::string page = "http://127.0.0.1:8000";
  const std::string preflight = "OPTIONS /webreq/gamemsg_ins01.cgi HTTP/1.1\r\nHost: x\r\nOrigin: " + page +
                                "\r\nAccess-Control-Request-Method: POST\r\n\r\n";
  const std::string other_preflight =
      "OPTIONS /webreq/gamemsg_ins01.cgi HTTP/1.1\r\nHost: x\r\n"
      "Origin: http://evil.example\r\n\r\n";
  const std::string allow = "Access-Control-Allow-Origin: " + page + "\r\n";
  const struct {
    const char* name;
    bool server_allows;
    std::string request;
    int status;
    bool allowed;
  } cases[] = {
      {"preflight of the allowed origin", true, preflight, 204, true},
      {"post of the allowed origin", true, post(kForm, "Origin: " + page + "\r\n"), 200, true},
      {"preflight of another origin", true, other_preflight, 403, false},
      {"post of another origin", true, post(kForm, "Origin: http://evil.example\r\n"), 200, false},
      {"preflight to a server that allows none", false, preflight, 403, false},
      {"post to a server that allows none", false, post(kForm, "Origin: " + page + "\r\n"), 200, false},
  };
  ContactServer allowing({"--allow-origin", page});
  ContactServer closed;
  ASSERT_TRUE(allowing.running() && closed.running());
  for (const auto& c : cases) {
    const std::string reply = round_trip(c.server_allows ? allowing : closed, c.request);
    EXPECT_EQ(status_of(reply), c.status) << c.name << "\n" << reply;
    EXPECT_EQ(reply.find(allow) != std::string::npos, c.allowed) << c.name << "\n" << reply;
    if (c.status == 204) {
      EXPECT_NE(reply.find("Access-Control-Allow-Methods: POST\r\n"), std::string::npos) << reply;
    }
  }
}
