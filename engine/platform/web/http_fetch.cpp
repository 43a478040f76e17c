// Form posts in the browser, through emscripten's fetch (an XMLHttpRequest underneath): the same
// requests, fields, caps and outcomes as the desktop's libcurl transfers. The browser calls back
// between frames, so poll() has nothing to drive. A post to another origin needs a server that
// allows this page's origin (CORS); the browser refuses the reply otherwise, which arrives here as
// a network error.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/net/http.hpp"
#include "engine/sys/settings.hpp"

namespace engine::net {
namespace {

constexpr float kDefaultTimeoutSeconds = 15.0f;
constexpr long kDefaultMaxReply = 65536;

}  // namespace

struct HttpRequest::Impl {
  emscripten_fetch_t* fetch = nullptr;
  std::string post_body;  // must stay put until the browser has copied it
  std::size_t max_reply = 0;
  HttpRequest* owner = nullptr;

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  // Dropping an unfinished request aborts its transfer; the abort must not call back into it.
  ~Impl() {
    if (fetch) {
      fetch->userData = nullptr;
      emscripten_fetch_close(fetch);
    }
  }

  static void finish(emscripten_fetch_t* f, bool succeeded) {
    auto* self = static_cast<Impl*>(f->userData);
    if (!self) return;
    HttpRequest& r = *self->owner;
    // Status 0 is the browser's word for "no reply": refused, unreachable, timed out, or a
    // cross-origin reply that the server did not allow.
    if (f->status == 0 || f->status == static_cast<unsigned short>(-1)) {
      r.network_error_ = true;
      r.error_ = f->status == 0 ? "no reply (the server cannot be reached, took too long, or does not allow this page)"
                                : "aborted";
    } else if (f->numBytes > self->max_reply) {
      r.network_error_ = true;
      r.error_ = "reply larger than " + std::to_string(self->max_reply) + " bytes";
    } else {
      r.status_ = f->status;
      if (f->data && f->numBytes > 0) r.body_.assign(f->data, static_cast<std::size_t>(f->numBytes));
    }
    (void)succeeded;
    r.done_ = true;
    self->fetch = nullptr;
    f->userData = nullptr;
    emscripten_fetch_close(f);
  }
  static void on_success(emscripten_fetch_t* f) { finish(f, true); }
  static void on_error(emscripten_fetch_t* f) { finish(f, false); }
};

HttpRequest::HttpRequest() : impl_(std::make_unique<Impl>()) {}
HttpRequest::~HttpRequest() = default;

std::shared_ptr<HttpRequest> post_form(const std::string& url, const std::vector<FormField>& fields) {
  std::shared_ptr<HttpRequest> request(new HttpRequest());
  HttpRequest::Impl& impl = *request->impl_;
  impl.owner = request.get();
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
    request->done_ = true;
    request->network_error_ = true;
    request->error_ = "unusable address";
    return request;
  }

  float timeout_s = settings::get_float(settings::kHttpTimeout, kDefaultTimeoutSeconds);
  if (!(timeout_s > 0)) timeout_s = kDefaultTimeoutSeconds;
  long max_reply = settings::get_int(settings::kHttpMaxReply, kDefaultMaxReply);
  if (max_reply <= 0) max_reply = kDefaultMaxReply;
  impl.max_reply = static_cast<std::size_t>(max_reply);
  impl.post_body = encode_form(fields);

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "POST");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  static const char* const kHeaders[] = {"Content-Type", "application/x-www-form-urlencoded", nullptr};
  attr.requestHeaders = kHeaders;
  attr.requestData = impl.post_body.data();
  attr.requestDataSize = impl.post_body.size();
  attr.timeoutMSecs = static_cast<unsigned>(std::max(1L, std::lround(timeout_s * 1000.0f)));
  attr.userData = &impl;
  attr.onsuccess = &HttpRequest::Impl::on_success;
  attr.onerror = &HttpRequest::Impl::on_error;
  // The browser may refuse at once, calling back before this returns and closing the fetch.
  emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
  if (!request->done_) impl.fetch = fetch;
  if (!fetch && !request->done_) {
    request->done_ = true;
    request->network_error_ = true;
    request->error_ = "cannot start the transfer";
  }
  return request;
}

void poll() {}

}  // namespace engine::net
