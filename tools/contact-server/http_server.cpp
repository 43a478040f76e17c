/*
 * Serves one request per connection from a single poll loop. run() waits on a signal descriptor,
 * the listening socket and the open connections; accept_all() adds connections under the caps,
 * readable() collects the head, has parse_head() check it, then collects the body, and handle()
 * passes the request to the handler. Answers and refusals of accepted connections go through
 * answer(), which only queues bytes that writable() sends in later rounds. The state in Impl has
 * no locks because the loop's thread alone works on it, so a slow handler holds up every client.
 * bind() must succeed before run().
 */
#include "http_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <iostream>
#include <list>
#include <map>
#include <vector>

namespace contact {
namespace {

using Clock = std::chrono::steady_clock;

const char* reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Error";
  }
}

// Content-Length is taken from the body here, so a handler must not add its own. Header names and
// values are copied as they are and must hold no line breaks.
std::string serialise(const Response& r) {
  std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + reason_phrase(r.status) + "\r\n";
  out += "Content-Type: " + r.content_type + "\r\n";
  out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
  for (const auto& [name, value] : r.headers) out += name + ": " + value + "\r\n";
  out += "Connection: close\r\n\r\n";
  out += r.body;
  return out;
}

bool is_token_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// The cast matters: tolower is undefined for a negative char other than EOF.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Returns a fresh Head, so nothing parsed before the refusal reaches the caller, not even the
// method or origin.
Head refuse(int status, std::string reason) {
  Head h;
  h.refusal = status;
  h.reason = std::move(reason);
  return h;
}

}  // namespace

// Splits the text into lines, checks the request line, collects the headers that matter, and
// judges the lengths only after the last header. The caller must test refusal before it uses any
// other field.
Head parse_head(std::string_view text, std::size_t max_body) {
  Head h;
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text = lf == std::string_view::npos ? std::string_view{} : text.substr(lf + 1);
  }
  if (lines.empty()) return refuse(400, "empty request");
  const std::string_view start = lines[0];
  const std::size_t sp1 = start.find(' ');
  // Exactly two spaces are allowed. In "GET /x HTTP/1.1" sp1 is 3 and sp2 is 6, so the target is
  // the 2 characters from 4 and the version starts at 7.
  const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : start.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos || start.find(' ', sp2 + 1) != std::string_view::npos)
    return refuse(400, "malformed request line");
  h.method = std::string(start.substr(0, sp1));
  h.target = std::string(start.substr(sp1 + 1, sp2 - sp1 - 1));
  const std::string_view version = start.substr(sp2 + 1);
  if (h.method.empty() || h.target.empty() || !std::all_of(h.method.begin(), h.method.end(), is_token_char))
    return refuse(400, "malformed request line");
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return refuse(400, "not HTTP/1.0 or 1.1");

  std::optional<std::string> length;
  bool chunked = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.empty()) continue;
    // A folded line or a space before the colon lets two readers see two different heads.
    if (line.front() == ' ' || line.front() == '\t') return refuse(400, "folded header line");
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return refuse(400, "malformed header line");
    const std::string_view name = line.substr(0, colon);
    if (!std::all_of(name.begin(), name.end(), is_token_char)) return refuse(400, "malformed header name");
    const std::string key = lower(name);
    const std::string value(trim(line.substr(colon + 1)));
    if (key == "content-length") {
      if (value.empty() || value.size() > 18 || !std::all_of(value.begin(), value.end(), ::isdigit))
        return refuse(400, "malformed Content-Length");
      // A repeated header passes only if its text is the same: "5" twice is accepted, "5" and "05"
      // conflict.
      if (length && *length != value) return refuse(400, "conflicting Content-Length headers");
      length = value;
    } else if (key == "transfer-encoding") {
      chunked = true;
    } else if (key == "content-type") {
      h.content_type = value;
    } else if (key == "origin") {
      h.origin = value;
    }
  }
  // Decided after the loop because the two headers may come in either order. Any Transfer-Encoding
  // value counts, since no decoder for one exists here.
  if (chunked)
    return refuse(length ? 400 : 411, length ? "both Transfer-Encoding and Content-Length"
                                             : "bodies without a Content-Length are not taken");
  // The check above let through 1 to 18 digits, so the largest value is 999999999999999999, which
  // fits 64 bits, and stoull cannot throw.
  if (length) h.content_length = std::stoull(*length);
  if (h.method == "POST" && !length) return refuse(411, "POST without a Content-Length");
  if (h.content_length > max_body) return refuse(413, "body of " + std::to_string(h.content_length) + " bytes");
  return h;
}

struct HttpServer::Impl {
  // The phase only moves forward: kHead, kBody, kWrite, or straight from kHead to kWrite when the
  // head is refused. Each change of phase through readable() or answer() sets a new deadline.
  struct Connection {
    int fd = -1;
    std::string peer;
    enum Phase { kHead, kBody, kWrite } phase = kHead;
    // in holds the received bytes not yet consumed: the head at first, then only the body once the
    // head has been erased.
    std::string in, out;
    std::size_t sent = 0;
    Head head;
    Clock::time_point deadline;
  };

  Limits limits;
  std::string allowed_origin;
  Handler handler;
  RefusalBody refusal;
  int listen_fd = -1;
  // A list, because run() keeps iterators to the connections while it closes others, and erasing
  // from a list leaves the remaining iterators valid.
  std::list<Connection> connections;
  // Open connections by peer address. accept_all() raises a count and close_connection() lowers
  // it, so both must stay paired or an address is locked out or let past its cap.
  std::map<std::string, int> per_address;
  // Times of the accepted posts of each address, oldest first.
  std::map<std::string, std::deque<Clock::time_point>> posts;

  void close_connection(std::list<Connection>::iterator it) {
    ::close(it->fd);
    // Dropping the entry at zero keeps the map no larger than the set of connected addresses. It
    // must come before the erase, which destroys the peer string.
    if (--per_address[it->peer] <= 0) per_address.erase(it->peer);
    connections.erase(it);
  }

  // Queues the answer and switches the connection to writing; nothing is sent here. The caller
  // must keep the connection open so that run() can poll it for POLLOUT.
  void answer(Connection& c, Response r) {
    if (!allowed_origin.empty()) {
      // The answer depends on the asking origin: caches must not hand one origin's to another.
      r.headers.emplace_back("Vary", "Origin");
      if (c.head.origin == allowed_origin) r.headers.emplace_back("Access-Control-Allow-Origin", allowed_origin);
    }
    c.out = serialise(r);
    c.sent = 0;
    c.phase = Connection::kWrite;
    c.deadline = Clock::now() + limits.write_timeout;
    ::shutdown(c.fd, SHUT_RD);
  }

  void refuse_with(Connection& c, int status, const std::string& reason) {
    std::cerr << "refused: " << reason << " (HTTP " << status << ")\n";
    answer(c, refusal(status));
  }

  // A refusal for a connection that is not taken on: written once, without waiting, and closed.
  void turn_away(int fd, int status, const std::string& reason) {
    std::cerr << "refused: " << reason << " (HTTP " << status << ")\n";
    // This descriptor was never added to connections or per_address, so closing it is all the
    // cleanup there is.
    const std::string out = serialise(refusal(status));
    (void)::send(fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
  }

  // A sliding window of one minute. With a limit of 60, the 61st post within a minute is refused,
  // and it passes again once the oldest of the 60 is more than a minute old. Refused posts are not
  // recorded, so retrying does not lengthen the wait.
  bool posting_too_fast(const std::string& peer) {
    const auto now = Clock::now();
    // Runs before the reference to this peer's entry is taken, as the sweep could erase that very
    // entry.
    if (posts.size() > 10000)  // many addresses: forget those that have been quiet for a minute
      for (auto it = posts.begin(); it != posts.end();)
        it = it->second.empty() || now - it->second.back() > std::chrono::minutes(1) ? posts.erase(it) : std::next(it);
    auto& times = posts[peer];
    while (!times.empty() && now - times.front() > std::chrono::minutes(1)) times.pop_front();
    if (static_cast<int>(times.size()) >= limits.posts_per_minute) return true;
    times.push_back(now);
    return false;
  }

  void accept_all() {
    // Takes connections until accept4 fails; the listening socket is non-blocking, so an empty
    // queue ends the loop instead of stalling the other clients.
    for (;;) {
      sockaddr_storage addr{};
      socklen_t len = sizeof addr;
      int fd = ::accept4(listen_fd, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;  // EAGAIN, or out of descriptors: what is queued waits for the next round
      char host[NI_MAXHOST] = "?";
      ::getnameinfo(reinterpret_cast<sockaddr*>(&addr), len, host, sizeof host, nullptr, 0, NI_NUMERICHOST);
      const std::string peer = host;
      if (static_cast<int>(connections.size()) >= limits.max_connections) {
        turn_away(fd, 503, "too many connections");
        continue;
      }
      // Compared before the increment: with a cap of 32, the 32nd connection sees 31 and is taken,
      // and the 33rd sees 32 and is turned away.
      if (per_address[peer] >= limits.max_per_address) {
        turn_away(fd, 429, "too many connections from one address");
        continue;
      }
      ++per_address[peer];
      Connection c;
      c.fd = fd;
      c.peer = peer;
      c.deadline = Clock::now() + limits.head_timeout;
      connections.push_back(std::move(c));
    }
  }

  // The client may have closed while its request was read: a message nobody waits for is not stored.
  static bool peer_gone(int fd) {
    char byte;
    // MSG_PEEK leaves the byte in the socket. A result of 0 is the end of the stream, while EAGAIN
    // means an open connection with nothing to read, the normal case here.
    const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  }

  // A browser asks before it sends a post that a plain form could not make; only the allowed
  // origin gets a yes, for POST with a Content-Type.
  Response preflight(const Head& h) const {
    // The test for an empty setting is needed: with no origin configured, a request without an
    // Origin header would otherwise compare equal to it. Access-Control-Allow-Origin is not set
    // here because answer() adds it.
    if (allowed_origin.empty() || h.origin != allowed_origin) return refusal(403);
    Response r{204, "text/plain", "", {}};
    r.headers = {{"Access-Control-Allow-Methods", "POST"},
                 {"Access-Control-Allow-Headers", "Content-Type"},
                 {"Access-Control-Max-Age", "600"}};
    return r;
  }

  // Called once the whole body is in c.in. Preflights are answered before the rate limit, so they
  // use up none of an address's posts.
  void handle(Connection& c) {
    if (c.head.method == "OPTIONS") {
      if (c.head.origin != allowed_origin || allowed_origin.empty())
        std::cerr << "refused: a preflight from " << (c.head.origin.empty() ? "no origin" : c.head.origin)
                  << ", which is not allowed (HTTP 403)\n";
      return answer(c, preflight(c.head));
    }
    if (c.head.method == "POST" && posting_too_fast(c.peer))
      return refuse_with(c, 429,
                         "an address posting more than " + std::to_string(limits.posts_per_minute) + " a minute");
    if (peer_gone(c.fd)) {
      std::cerr << "dropped: the client left before its request was handled\n";
      // With nothing to send, the next writable() call returns false at once, and that is what
      // closes the connection.
      c.out.clear();
      c.phase = Connection::kWrite;
      return;
    }
    // The body is cut to the declared length, so bytes that arrived after it never reach the
    // handler.
    Request r{c.head.method, c.head.target, c.head.content_type, c.in.substr(0, c.head.content_length), c.peer};
    answer(c, handler(r));
  }

  // Returns false when the connection is to be closed.
  bool readable(Connection& c) {
    char buf[16384];
    // One read per round: whatever is left in the socket makes poll report it again, and other
    // connections get their turn in between.
    const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
    if (n == 0) return false;  // gone before it was answered
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    c.in.append(buf, static_cast<std::size_t>(n));
    if (c.phase == Connection::kHead) {
      // Searched from the start of the buffer each time, so a blank line split over two reads is
      // still found. skip is the length of the terminator, to be erased along with the head.
      std::size_t end = c.in.find("\r\n\r\n");
      std::size_t skip = 4;
      if (end == std::string::npos) {
        end = c.in.find("\n\n");
        skip = 2;
      }
      if (end == std::string::npos) {
        if (c.in.size() > limits.max_head)
          refuse_with(c, 431, "request head over " + std::to_string(limits.max_head) + " bytes");
        // True even after a refusal, because the queued answer still has to be written.
        return true;
      }
      // A single read can bring up to 16384 bytes, so a complete head of 10000 bytes can arrive at
      // once and pass by the check above, which sees only unfinished heads.
      if (end > limits.max_head) {
        refuse_with(c, 431, "request head over " + std::to_string(limits.max_head) + " bytes");
        return true;
      }
      c.head = parse_head(std::string_view(c.in).substr(0, end), limits.max_body);
      if (c.head.refusal) {
        refuse_with(c, c.head.refusal, c.head.reason);
        return true;
      }
      // What remains is the part of the body that came along with the head. parse_head() copied
      // its fields into strings, so the erase does not touch them.
      c.in.erase(0, end + skip);
      c.phase = Connection::kBody;
      c.deadline = Clock::now() + limits.body_timeout;
    }
    // Reached in the same call that finished the head. A request without a body has 0 >= 0 and is
    // handled now; waiting for another read would stall it, as no more bytes need come.
    if (c.phase == Connection::kBody && c.in.size() >= c.head.content_length) handle(c);
    return true;
  }

  bool writable(Connection& c) {
    while (c.sent < c.out.size()) {
      const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
      // A full send buffer keeps the connection, and sent marks where the next round goes on.
      // MSG_NOSIGNAL turns a write to a closed peer into an error here instead of a SIGPIPE that
      // could end the process.
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
      c.sent += static_cast<std::size_t>(n);
    }
    return false;  // all written: the connection is done
  }
};

HttpServer::HttpServer(Limits limits, Handler handler, RefusalBody refusal) : impl_(new Impl) {
  impl_->limits = limits;
  impl_->handler = std::move(handler);
  impl_->refusal = std::move(refusal);
}

HttpServer::~HttpServer() {
  while (!impl_->connections.empty()) impl_->close_connection(impl_->connections.begin());
  if (impl_->listen_fd >= 0) ::close(impl_->listen_fd);
  delete impl_;
}

void HttpServer::allow_origin(std::string origin) { impl_->allowed_origin = std::move(origin); }

int HttpServer::bind(const std::string& host, int port, std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0) {
    *error = gai_strerror(rc);
    return -1;
  }
  int fd = -1;
  // Tries the resolved addresses in order and keeps the first that can be bound and listened on.
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    // SO_REUSEADDR lets a restarted server bind while old connections on the port are still in
    // TIME_WAIT.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 512) != 0) {
      *error = std::strerror(errno);
      ::close(fd);
      // Back to -1 so that the loop goes on to the next address and the closed descriptor is not
      // kept.
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) return -1;
  // Asked back from the socket because port 0 lets the system choose; sockaddr_storage has room
  // for either address family.
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
  impl_->listen_fd = fd;
  return bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                     : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

bool HttpServer::run() {
  Impl& s = *impl_;
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  // The signals arrive as a readable descriptor, so stopping is one more event of the loop. This
  // works only while they are blocked; otherwise their default action would end the process.
  const int signals = ::signalfd(-1, &stop, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signals < 0) return false;
  std::vector<pollfd> fds;
  std::vector<std::list<Impl::Connection>::iterator> owners;
  for (;;) {
    fds.clear();
    owners.clear();
    // The order is fixed: 0 is the signals, 1 the listener, and fds[i + 2] belongs to owners[i].
    fds.push_back({signals, POLLIN, 0});
    fds.push_back({s.listen_fd, POLLIN, 0});
    // Sleeps for at most a second, or less if some connection's deadline comes sooner.
    auto next_deadline = Clock::now() + std::chrono::seconds(1);
    for (auto it = s.connections.begin(); it != s.connections.end(); ++it) {
      fds.push_back({it->fd, static_cast<short>(it->phase == Impl::Connection::kWrite ? POLLOUT : POLLIN), 0});
      owners.push_back(it);
      next_deadline = std::min(next_deadline, it->deadline);
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next_deadline - Clock::now()).count();
    // The cast to milliseconds rounds down, so the + 1 keeps the loop from waking just early and
    // spinning: 0.4 ms left becomes 0, then 1. A deadline already past gives 1 as well.
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(0, wait) + 1));
    if (ready < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) break;
    for (std::size_t i = 0; i < owners.size(); ++i) {
      auto it = owners[i];
      const short ev = fds[i + 2].revents;
      bool keep = true;
      // poll reports POLLHUP and POLLERR even when not asked for. The read or write that follows
      // meets the error and returns false, which closes the connection.
      if (ev & (POLLIN | POLLHUP | POLLERR)) {
        keep = it->phase == Impl::Connection::kWrite ? s.writable(*it) : s.readable(*it);
      } else if (ev & POLLOUT) {
        keep = s.writable(*it);
      }
      // The deadline covers the whole phase and is not moved by arriving bytes, so with a head
      // timeout of 10 seconds a client sending one byte a second is still dropped.
      if (keep && Clock::now() > it->deadline) {
        if (it->phase != Impl::Connection::kWrite) std::cerr << "dropped: a client too slow to send its request\n";
        keep = false;
      }
      if (!keep) s.close_connection(it);
    }
    // New connections are taken last, when the finished ones have been closed and no longer count
    // against the caps.
    if (fds[1].revents & POLLIN) s.accept_all();
  }
  ::close(signals);
  return true;
}

}  // namespace contact
