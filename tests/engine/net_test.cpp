// Form posts against the reference contact server (started here on a free loopback port) and
// against small hand-made sockets for replies the server does not produce: silence, chunked bodies.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/http.hpp"
#include "engine/sys/log.hpp"
#include "engine/sys/settings.hpp"
#include "support/contact_server.hpp"

namespace {
using testing_support::ContactServer;
using testing_support::read_all;
using testing_support::spawn;

namespace fs = std::filesystem;
namespace net = engine::net;
namespace settings = engine::settings;
using Clock = std::chrono::steady_clock;

// Used in the URLs of the hand-made listeners below. Neither of them looks at the path they are
// asked for, so it only has to make a well-formed address.
const char* const kServicePath = "/webreq/gamemsg_ins01.cgi";

// A loopback listener that never accepts: connections complete in the backlog and then hear nothing.
class SilentListener {
 public:
  // The port in the zeroed address is 0, which asks the system for any free one, and getsockname
  // reads back the number it chose. If a step fails, the rest are skipped and port_ stays 0, which
  // tests can check before they connect.
  SilentListener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), len) == 0 && listen(fd_, 8) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port_ = ntohs(a.sin_port);
  }
  ~SilentListener() { close(fd_); }
  // A copy would close the same descriptor a second time, perhaps after the number had been given
  // to another socket.
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  int fd() const { return fd_; }
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + kServicePath; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// The address of a loopback port that was free a moment ago, so connecting to it is refused.
std::string closed_port_url() {
  int port = 0;
  {
    // The inner scope closes the probe before the URL is used; the port number is copied out first
    // because the probe is gone afterwards.
    SilentListener probe;
    port = probe.port();
  }
  return "http://127.0.0.1:" + std::to_string(port) + kServicePath;
}

// Reads one whole request (headers and a Content-Length body) so that closing afterwards cannot
// reset the connection under the reply.
void read_request(int fd) {
  std::string data;
  char buffer[4096];
  std::size_t header_end = std::string::npos;
  std::size_t body_length = 0;
  while (true) {
    // The 4 is the blank line that ends the headers. With header_end at 120 and a body of 30,
    // reading stops once 154 bytes are there; without a Content-Length the body counts as empty
    // and the headers alone are enough.
    if (header_end != std::string::npos && data.size() >= header_end + 4 + body_length) return;
    // A closed connection, an error or a receive timeout ends the read quietly, so the caller is
    // not told that the request was incomplete.
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    data.append(buffer, static_cast<std::size_t>(n));
    // The search covers the bytes gathered so far and not just the new piece, since the blank line
    // may be split between two reads. Once found, header_end is not searched for again.
    if (header_end == std::string::npos && (header_end = data.find("\r\n\r\n")) != std::string::npos) {
      const auto at = data.find("Content-Length: ");
      // 16 is the length of "Content-Length: ", and stoul stops at the line end after the digits.
      // A match past header_end belongs to the body and is ignored.
      if (at != std::string::npos && at < header_end) body_length = std::stoul(data.substr(at + 16));
    }
  }
}

// Serves one connection with a body sent in chunks, so no length is announced before it arrives.
class ChunkedReplyServer {
 public:
  explicit ChunkedReplyServer(std::string body)
      : thread_([this, body = std::move(body)] {
          // Blocks until a client connects, or fails once the destructor shuts the listener down,
          // which lets the thread end without a client.
          const int client = accept(listener_.fd(), nullptr, nullptr);
          if (client < 0) return;
          read_request(client);
          std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n";
          // Sizes are written in hex: a body of 100 bytes becomes six chunks marked "10" and a
          // last one marked "4". An empty body skips the loop and sends only the end mark.
          for (std::size_t at = 0; at < body.size(); at += 16) {
            const std::string chunk = body.substr(at, 16);
            char size[16];
            std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
            reply += size + chunk + "\r\n";
          }
          // The chunk of size zero tells the client that the body is complete; without it the
          // close below would look like a reply broken off halfway.
          reply += "0\r\n\r\n";
          // A client that stops at its size cap may have closed already. Without MSG_NOSIGNAL,
          // writing to it could raise SIGPIPE and end the whole test process.
          send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
          close(client);
        }) {}
  ~ChunkedReplyServer() {
    shutdown(listener_.fd(), SHUT_RDWR);  // ends an accept that never got a client
    // The thread uses listener_, so it has to finish before the members are destroyed; destroying
    // a thread that was not joined would also terminate the program.
    thread_.join();
  }
  std::string url() const { return listener_.url(); }

 private:
  // Declared before thread_ because members are built in this order and the thread starts using
  // the listener at once.
  SilentListener listener_;
  std::thread thread_;
};

// Polls as the frame loop does until the request ends or the deadline passes.
bool run_until_done(const net::HttpRequest& request, std::chrono::seconds limit = std::chrono::seconds(10)) {
  const auto deadline = Clock::now() + limit;
  while (!request.done() && Clock::now() < deadline) {
    net::poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Asked once more after the loop, so a request that ended in the last poll still counts; false
  // means the deadline passed first.
  return request.done();
}

// Several values hold characters that must be escaped, such as the +, / and = in uniid. The names
// are also the keys under which the server's stored rows are compared.
std::vector<net::FormField> contact_form(const std::string& mail, const std::string& message) {
  return {{"gameid", "QZMRLT35"},
          {"uniid", "k3J+q/Zx9w=="},
          {"dev", "Pixel 7"},
          {"os", "Android OS 14 / API-34"},
          {"apriver", "Escape Rooms Ver:1.0.0"},
          {"mladr", mail},
          {"msg", message}};
}

// Throws when the body is not JSON or has no number under sts, which fails the calling test.
int reply_sts(const std::string& body) { return nlohmann::json::parse(body).at("sts").get<int>(); }

// Gives each test its own folder and default settings, so a database or a cap from one test cannot
// reach the next.
class Http : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(testing_support::contact_server_binary()))
        << "build the contact server first: " << testing_support::contact_server_binary();
    // A proxy from the environment must not take loopback traffic.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/net_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    settings::reset();
  }
  void TearDown() override {
    settings::reset();
    // With an error code, remove_all reports a failed removal there instead of throwing out of the
    // teardown.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  fs::path db() const { return dir_ / "messages.db"; }

  // Runs the server program a second time on the same database with --list and takes each output
  // line as one JSON message.
  std::vector<nlohmann::json> stored_messages() const {
    auto [pid, out] = spawn({testing_support::contact_server_binary().string(), "--db", db().string(), "--list"});
    // The output is read before waiting for the exit, because a child blocked on unread output
    // would never exit.
    std::string text = read_all(out);
    close(out);
    int status = 0;
    waitpid(pid, &status, 0);
    // An EXPECT, since the ASSERT forms return without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "--list failed";
    std::vector<nlohmann::json> rows;
    std::size_t start = 0;
    // Only text ended by a newline becomes a row, and empty output gives no rows.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      rows.push_back(nlohmann::json::parse(text.substr(start, end - start)));
    return rows;
  }

  fs::path dir_;
};

TEST(HttpForm, EncodesEveryByteOutsideTheUnreservedSet) {
  // Text that looks escaped already is escaped again: the % of "%2C" becomes %25, giving "%252C".
  // The case with a zero byte passes its length, since the string would otherwise end at that
  // byte.
  struct Case {
    std::string value, encoded;
  } cases[] = {
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b"},
      {"&=+%", "%26%3D%2B%25"},
      {"<br>,%2C", "%3Cbr%3E%2C%252C"},
      {"\xC3\xBC\xF0\x9F\x98\x80", "%C3%BC%F0%9F%98%80"},  // ü and an emoji, byte by byte
      {std::string("\0\n", 2), "%00%0A"},
  };
  for (const Case& c : cases) EXPECT_EQ(net::encode_form({{"k", c.value}}), "k=" + c.encoded) << c.value;
  // Names are escaped like values, and an empty value keeps its equals sign.
  EXPECT_EQ(net::encode_form({{"a b", "1"}, {"c", ""}}), "a%20b=1&c=");
}

TEST_F(Http, FormArrivesAtTheServerAsSentAndNothingOfItIsLogged) {
  ContactServer server({}, db().string());
  ASSERT_TRUE(server.running());
  const std::string mail = "player+tag@example.com";
  // The literal is broken before the "e" because a hex escape takes in as many hex digits as
  // follow, and e is one.
  const std::string message =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80<br>next line, a%2Cb & c=d";

  std::vector<std::string> logged;
  // The sink covers the successful and the failing post, and is removed before the checks because
  // it writes into a local vector.
  const int sink = engine::log::add_sink([&](std::string_view line) { logged.emplace_back(line); });
  auto request = net::post_form(server.url(), contact_form(mail, message));
  const bool finished = run_until_done(*request);
  // The failure path must keep quiet about the form too.
  auto failed = net::post_form(closed_port_url(), contact_form(mail, message));
  run_until_done(*failed);
  engine::log::remove_sink(sink);

  ASSERT_TRUE(finished);
  EXPECT_FALSE(request->network_error()) << request->error();
  EXPECT_EQ(request->status(), 200);
  EXPECT_EQ(reply_sts(request->body()), 0);

  const auto rows = stored_messages();
  ASSERT_EQ(rows.size(), 1u);
  // Comparing with the stored values covers encoding and decoding together: a + in the mail
  // address read back as a space would show here.
  for (const net::FormField& f : contact_form(mail, message)) EXPECT_EQ(rows[0].at(f.name), f.value) << f.name;
  // This field is not part of the form; the server adds it.
  EXPECT_FALSE(rows[0].at("received_at").get<std::string>().empty());

  for (const std::string& line : logged) {
    EXPECT_EQ(line.find("player"), std::string::npos) << line;
    EXPECT_EQ(line.find("next line"), std::string::npos) << line;
  }
  EXPECT_EQ(failed->error().find("player"), std::string::npos);
}

TEST_F(Http, RefusalsComeBackAsStatusWithTheirBody) {
  struct Case {
    std::vector<std::string> server_args;
    std::vector<net::FormField> form;
    long status;
    int sts;
  } cases[] = {
      {{"--refuse"}, contact_form("a@example.com", "hello"), 403, 5},
      {{}, contact_form("a@example.com", ""), 400, 2},
      {{}, contact_form("a@example.com", std::string(16385, 'x')), 413, 3},
  };
  for (const Case& c : cases) {
    // A new server runs for each case, but they share one database, so the single check after the
    // loop covers all three refusals.
    ContactServer server(c.server_args, db().string());
    ASSERT_TRUE(server.running());
    auto request = net::post_form(server.url(), c.form);
    ASSERT_TRUE(run_until_done(*request));
    // An HTTP error status is still an answer: the exchange succeeded, and the caller reads the
    // refusal from the status and body.
    EXPECT_FALSE(request->network_error()) << request->error();
    EXPECT_EQ(request->status(), c.status);
    EXPECT_EQ(reply_sts(request->body()), c.sts);
  }
  EXPECT_TRUE(stored_messages().empty());
}

TEST_F(Http, ReplyThatIsNotJsonArrivesAsItsBody) {
  const std::string page = "<html><body>Service busy, try later</body></html>";
  ContactServer server({"--reply-raw", page}, db().string());
  ASSERT_TRUE(server.running());
  auto request = net::post_form(server.url(), contact_form("a@example.com", "hello"));
  ASSERT_TRUE(run_until_done(*request));
  EXPECT_FALSE(request->network_error()) << request->error();
  EXPECT_EQ(request->status(), 200);
  EXPECT_EQ(request->body(), page);
}

TEST_F(Http, ServerDownIsANetworkError) {
  auto request = net::post_form(closed_port_url(), contact_form("a@b.c", "m"));
  ASSERT_TRUE(run_until_done(*request));
  EXPECT_TRUE(request->network_error());
  // Status 0 stands for no HTTP reply at all, which tells this apart from a refusal by the server.
  EXPECT_EQ(request->status(), 0);
  EXPECT_FALSE(request->error().empty());
  EXPECT_TRUE(request->body().empty());
}

TEST_F(Http, OnlyHttpAndHttpsAreFetched) {
  // The first address names a local file, so fetching it could put the machine's own data into the
  // body.
  for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/", "gopher://127.0.0.1/"}) {
    auto request = net::post_form(url, contact_form("a@b.c", "m"));
    ASSERT_TRUE(run_until_done(*request)) << url;
    EXPECT_TRUE(request->network_error()) << url;
    EXPECT_TRUE(request->body().empty()) << url;
  }
}

TEST_F(Http, ReplyOverTheCapIsCutOffWithOrWithoutAnnouncedLength) {
  settings::set(settings::kHttpMaxReply, "100");
  struct Case {
    bool chunked;
    std::size_t size;
    // The cap is inclusive: 100 bytes pass and 101 fail, whether or not the length is announced.
    bool accepted;
  } cases[] = {{false, 100, true}, {false, 101, false}, {true, 100, true}, {true, 101, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.chunked ? "chunked " : "with length ") + std::to_string(c.size));
    const std::string body(c.size, 'r');
    // Only one of the two servers is started per case. Both are declared before the request, so
    // the request is destroyed first.
    std::optional<ContactServer> server;
    std::optional<ChunkedReplyServer> chunked;
    std::string url;
    if (c.chunked) {
      url = chunked.emplace(body).url();
    } else {
      server.emplace(std::vector<std::string>{"--reply-raw", body}, db().string());
      ASSERT_TRUE(server->running());
      url = server->url();
    }
    auto request = net::post_form(url, contact_form("a@b.c", "m"));
    ASSERT_TRUE(run_until_done(*request));
    EXPECT_EQ(request->network_error(), !c.accepted) << request->error();
    if (c.accepted) {
      EXPECT_EQ(request->body(), body);
    } else {
      EXPECT_NE(request->error().find("larger than 100 bytes"), std::string::npos) << request->error();
      // The part that arrived before the cut must not be handed out as if it were a reply.
      EXPECT_TRUE(request->body().empty());
    }
  }
}

TEST_F(Http, PollNeverWaitsAndTheRequestEndsAtTheTimeout) {
  settings::set(settings::kHttpTimeout, "1");
  SilentListener silent;
  ASSERT_GT(silent.port(), 0);
  const auto start = Clock::now();
  auto request = net::post_form(silent.url(), contact_form("a@b.c", "m"));
  Clock::duration longest_poll{};
  // Written out instead of using run_until_done because each poll is timed on its own; the 10
  // seconds only keep a request that never ends from hanging the test.
  while (!request->done() && Clock::now() - start < std::chrono::seconds(10)) {
    const auto before = Clock::now();
    net::poll();
    longest_poll = std::max(longest_poll, Clock::now() - before);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const auto elapsed = Clock::now() - start;
  ASSERT_TRUE(request->done());
  EXPECT_TRUE(request->network_error());
  // A blocking poll would take the whole second at once; the exchange itself must last it.
  EXPECT_LT(longest_poll, std::chrono::milliseconds(200));
  // The bounds are loose on purpose: 900 ms allows for timer rounding below the one second set,
  // and 5 s for a busy machine.
  EXPECT_GE(elapsed, std::chrono::milliseconds(900));
  EXPECT_LT(elapsed, std::chrono::seconds(5));
}

TEST_F(Http, DroppingARunningRequestClosesItsConnection) {
  SilentListener listener;
  ASSERT_GT(listener.port(), 0);
  auto request = net::post_form(listener.url(), contact_form("a@b.c", "m"));
  // About 100 ms of polling lets the request connect and send its form while it still waits for a
  // reply.
  for (int i = 0; i < 50; ++i) {
    net::poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  pollfd p{listener.fd(), POLLIN, 0};
  // The leading :: picks the system call over net::poll. It waits up to 5 seconds for a connection
  // ready to accept.
  ASSERT_EQ(::poll(&p, 1, 5000), 1);
  const int peer = accept(listener.fd(), nullptr, nullptr);
  ASSERT_GE(peer, 0);
  // Takes the form out of the socket first, so the recv further down meets the end of the stream
  // and not leftover request bytes.
  read_request(peer);

  request.reset();
  net::poll();  // must not touch the dropped request
  timeval wait{5, 0};
  // If the connection stayed open, recv would block for good; with this limit it returns -1 after
  // 5 seconds and the check fails.
  setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  char c;
  EXPECT_EQ(recv(peer, &c, 1, 0), 0) << "the connection stayed open";
  close(peer);

  // The machinery still serves new requests.
  ContactServer server({}, db().string());
  ASSERT_TRUE(server.running());
  auto next = net::post_form(server.url(), contact_form("a@b.c", "m"));
  ASSERT_TRUE(run_until_done(*next));
  EXPECT_EQ(next->status(), 200);
}

TEST_F(Http, ReachabilityCanBeForcedBySetting) {
  // The setting decides the answer, so the result does not depend on the network of the machine
  // running the tests.
  settings::set(settings::kNetReachable, "true");
  EXPECT_TRUE(net::reachable());
  settings::set(settings::kNetReachable, "false");
  EXPECT_FALSE(net::reachable());
}

}  // namespace
