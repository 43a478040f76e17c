// HTTP form posts for the game thread: a request is started by post_form() and advanced by poll(),
// which the frame loop calls once per frame, so no frame ever waits for the network.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine::net {

struct FormField {
  std::string name, value;
};

// One POST exchange. Until done() it is owned by the transfer machinery and by whoever holds the
// shared_ptr; dropping the last shared_ptr of an unfinished request cancels its transfer.
class HttpRequest {
 public:
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;
  ~HttpRequest();

  // True once the exchange has ended, by a reply or by a failure.
  bool done() const { return done_; }
  // True when the exchange failed below HTTP: no connection, timeout, TLS, reply too large, ...
  bool network_error() const { return network_error_; }
  // The HTTP status of the reply (0 while running or after a network error).
  long status() const { return status_; }
  // The reply body as received, also for error statuses; empty after a network error.
  const std::string& body() const { return body_; }
  // Why a network error happened; never holds anything of the form.
  const std::string& error() const { return error_; }

  struct Impl;

 private:
  friend std::shared_ptr<HttpRequest> post_form(const std::string& url, const std::vector<FormField>& fields);
  friend void poll();
  HttpRequest();

  std::unique_ptr<Impl> impl_;
  bool done_ = false;
  bool network_error_ = false;
  long status_ = 0;
  std::string body_;
  std::string error_;
};

// The application/x-www-form-urlencoded text of the fields: "name=value&..." with every byte outside
// the RFC 3986 unreserved set written as %XX.
std::string encode_form(const std::vector<FormField>& fields);

// Starts a POST of the fields to the url (http or https only). Never fails by throwing: a request
// that cannot start comes back done with a network error.
std::shared_ptr<HttpRequest> post_form(const std::string& url, const std::vector<FormField>& fields);

// Advances every running request without waiting and finishes those whose exchange has ended.
void poll();

// Whether the device has a network connection; the setting net.reachable can force the answer.
bool reachable();

}  // namespace engine::net
