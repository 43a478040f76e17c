// A small HTTP/1.1 server for the contact service, written for hostile peers: one thread waits on
// every connection at once (no worker a slow client can hold), every connection has a deadline
// for its head and one for its body, connections are capped per address and in all, posts are
// rate-limited per address, and a request with conflicting or missing lengths is refused before
// its body is read. Each connection carries one request and is closed after the answer.
#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace contact {

struct Limits {
  std::size_t max_head = 8192;  // request line and headers
  std::size_t max_body = 0;     // over it: 413 without reading the body
  std::chrono::milliseconds head_timeout{10000};
  std::chrono::milliseconds body_timeout{10000};
  std::chrono::milliseconds write_timeout{5000};
  int max_connections = 512;  // over it: 503
  int max_per_address = 32;   // over it: 429
  int posts_per_minute = 60;  // per address; over it: 429
};

struct Request {
  std::string method, target, content_type, body, peer;
};

struct Response {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // beside the type and length
};

// What the head of a request says, or why it is refused (status and reason). Exposed for tests.
struct Head {
  std::string method, target, content_type, origin;
  std::size_t content_length = 0;
  int refusal = 0;     // 0, or the HTTP status to answer with
  std::string reason;  // for the server's log
};
// Parses "METHOD TARGET HTTP/1.x\r\n" and the headers up to the blank line (without it).
Head parse_head(std::string_view head, std::size_t max_body);

class HttpServer {
 public:
  using Handler = std::function<Response(const Request&)>;
  // Answers a refused request (status, reason) in the service's own form.
  using RefusalBody = std::function<Response(int status)>;

  HttpServer(Limits limits, Handler handler, RefusalBody refusal);
  ~HttpServer();
  // Binds host:port (0: a free port); returns the port, or -1 with *error set.
  int bind(const std::string& host, int port, std::string* error);
  // Lets pages of one origin ("http://host:port") read the answers, as browsers require of a
  // server at another origin (CORS): their preflight is answered and every answer to them says
  // so. Requests from any other origin are answered as before, and the browser keeps the answer
  // from the page. Empty (the default): no origin is allowed.
  void allow_origin(std::string origin);
  // Serves until SIGINT or SIGTERM (which the caller has blocked in every thread).
  bool run();

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace contact
