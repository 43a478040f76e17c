// Form posts over libcurl's multi interface. Every transfer lives in one multi handle that poll()
// drives with curl_multi_perform, which never waits; the frame loop calls poll() once per frame.
// Everything here runs on the game thread.
//
// Built with ESCAPE_CURL_AT_RUN_TIME, libcurl is opened when the first form is sent, not when the
// game starts: it and the TLS, HTTP/2, Kerberos and LDAP libraries it brings are 4.5 MiB of pages
// and two dozen libraries to map that most sessions never use.
#include "engine/net/http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

#ifdef ESCAPE_CURL_AT_RUN_TIME
#include <dlfcn.h>
#endif

#include "engine/sys/settings.hpp"

namespace engine::net {
namespace {

constexpr float kDefaultTimeoutSeconds = 15.0f;
constexpr long kDefaultMaxReply = 65536;

// The libcurl calls used here.
struct Curl {
  CURLcode (*global_init)(long);
  void (*global_cleanup)();
  CURLM* (*multi_init)();
  CURLMcode (*multi_cleanup)(CURLM*);
  CURLMcode (*multi_add_handle)(CURLM*, CURL*);
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
  CURLMcode (*multi_perform)(CURLM*, int*);
  CURLMsg* (*multi_info_read)(CURLM*, int*);
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL*);
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
};

#ifdef ESCAPE_CURL_AT_RUN_TIME
constexpr const char* kCurlLibrary = "libcurl.so.4";

// Opened once and kept until the program ends; nullptr, with *why set, when it cannot be.
const Curl* open_curl(std::string* why) {
  static std::string failure;
  static const Curl* api = []() -> const Curl* {
    void* lib = dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* e = dlerror();
      failure = std::string("cannot open ") + kCurlLibrary + (e ? std::string(": ") + e : std::string());
      return nullptr;
    }
    static Curl c;
    bool ok = true;
    auto bind = [&](auto& fn, const char* name) {
      void* sym = dlsym(lib, name);
      if (!sym) {
        ok = false;
        if (failure.empty()) failure = std::string(kCurlLibrary) + " has no " + name;
      }
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(sym);
    };
    bind(c.global_init, "curl_global_init");
    bind(c.global_cleanup, "curl_global_cleanup");
    bind(c.multi_init, "curl_multi_init");
    bind(c.multi_cleanup, "curl_multi_cleanup");
    bind(c.multi_add_handle, "curl_multi_add_handle");
    bind(c.multi_remove_handle, "curl_multi_remove_handle");
    bind(c.multi_perform, "curl_multi_perform");
    bind(c.multi_info_read, "curl_multi_info_read");
    bind(c.easy_init, "curl_easy_init");
    bind(c.easy_cleanup, "curl_easy_cleanup");
    bind(c.easy_setopt, "curl_easy_setopt");
    bind(c.easy_getinfo, "curl_easy_getinfo");
    bind(c.easy_strerror, "curl_easy_strerror");
    bind(c.slist_append, "curl_slist_append");
    bind(c.slist_free_all, "curl_slist_free_all");
    return ok ? &c : nullptr;
  }();
  if (!api && why) *why = failure;
  return api;
}
#else
const Curl* open_curl(std::string*) {
  static const Curl c{&curl_global_init,      &curl_global_cleanup,      &curl_multi_init,    &curl_multi_cleanup,
                      &curl_multi_add_handle, &curl_multi_remove_handle, &curl_multi_perform, &curl_multi_info_read,
                      &curl_easy_init,        &curl_easy_cleanup,        &curl_easy_setopt,   &curl_easy_getinfo,
                      &curl_easy_strerror,    &curl_slist_append,        &curl_slist_free_all};
  return &c;
}
#endif

// The shared multi handle. Requests keep it alive through a shared_ptr, so a request that outlives
// the static (held by another static, say) can still detach itself safely.
struct Multi {
  const Curl& curl;
  CURLM* handle = nullptr;
  explicit Multi(const Curl& c) : curl(c) {
    curl.global_init(CURL_GLOBAL_DEFAULT);
    handle = curl.multi_init();
  }
  ~Multi() {
    if (handle) curl.multi_cleanup(handle);
    curl.global_cleanup();
  }
  Multi(const Multi&) = delete;
  Multi& operator=(const Multi&) = delete;
};

// Made by the first post; until then poll() has nothing to do and libcurl is not touched.
std::shared_ptr<Multi>& multi_slot() {
  static std::shared_ptr<Multi> multi;
  return multi;
}

std::shared_ptr<Multi> shared_multi(std::string* why) {
  std::shared_ptr<Multi>& multi = multi_slot();
  if (!multi)
    if (const Curl* c = open_curl(why)) multi = std::make_shared<Multi>(*c);
  return multi;
}

}  // namespace

struct HttpRequest::Impl {
  std::shared_ptr<Multi> multi;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string post_body;  // must stay put while curl sends it
  std::string received;
  std::size_t max_reply = 0;
  bool too_large = false;
  char error_buffer[CURL_ERROR_SIZE] = {};

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() { detach(); }

  // Takes the transfer out of the multi handle; safe to call more than once.
  void detach() {
    if (easy) {
      multi->curl.multi_remove_handle(multi->handle, easy);
      multi->curl.easy_cleanup(easy);
      easy = nullptr;
    }
    if (headers) {
      multi->curl.slist_free_all(headers);
      headers = nullptr;
    }
  }

  static std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
    auto* self = static_cast<Impl*>(user);
    const std::size_t n = size * count;
    if (self->received.size() + n > self->max_reply) {
      self->too_large = true;
      return 0;  // anything short of n makes curl abort with a write error
    }
    self->received.append(data, n);
    return n;
  }
};

HttpRequest::HttpRequest() : impl_(std::make_unique<Impl>()) {}
HttpRequest::~HttpRequest() = default;

std::shared_ptr<HttpRequest> post_form(const std::string& url, const std::vector<FormField>& fields) {
  std::shared_ptr<HttpRequest> request(new HttpRequest());
  HttpRequest::Impl& impl = *request->impl_;
  std::string unavailable;
  impl.multi = shared_multi(&unavailable);

  auto fail_to_start = [&](const std::string& why) {
    impl.detach();
    request->done_ = true;
    request->network_error_ = true;
    request->error_ = why;
    return request;
  };
  if (!impl.multi) return fail_to_start("the transfer machinery is not available: " + unavailable);
  if (!impl.multi->handle) return fail_to_start("the transfer machinery is not available");
  const Curl& curl = impl.multi->curl;
  impl.easy = curl.easy_init();
  if (!impl.easy) return fail_to_start("cannot create a transfer");

  float timeout_s = settings::get_float(settings::kHttpTimeout, kDefaultTimeoutSeconds);
  if (!(timeout_s > 0)) timeout_s = kDefaultTimeoutSeconds;
  const long timeout_ms = std::max(1L, std::lround(timeout_s * 1000.0f));
  long max_reply = settings::get_int(settings::kHttpMaxReply, kDefaultMaxReply);
  if (max_reply <= 0) max_reply = kDefaultMaxReply;
  impl.max_reply = static_cast<std::size_t>(max_reply);

  impl.post_body = encode_form(fields);
  // Without this curl may hold a larger body back for a "100 Continue" that some servers never send.
  impl.headers = curl.slist_append(nullptr, "Expect:");
  impl.headers = curl.slist_append(impl.headers, "Content-Type: application/x-www-form-urlencoded");

  CURL* e = impl.easy;
  bool ok = curl.easy_setopt(e, CURLOPT_URL, url.c_str()) == CURLE_OK;
#if LIBCURL_VERSION_NUM >= 0x075500
  ok = ok && curl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
  ok = ok && curl.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
#else
  ok = ok && curl.easy_setopt(e, CURLOPT_PROTOCOLS, long{CURLPROTO_HTTP | CURLPROTO_HTTPS}) == CURLE_OK;
  ok = ok && curl.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS, long{CURLPROTO_HTTP | CURLPROTO_HTTPS}) == CURLE_OK;
#endif
  if (!ok) return fail_to_start("unusable address");

  curl.easy_setopt(e, CURLOPT_POST, 1L);
  curl.easy_setopt(e, CURLOPT_POSTFIELDS, impl.post_body.c_str());
  curl.easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(impl.post_body.size()));
  curl.easy_setopt(e, CURLOPT_HTTPHEADER, impl.headers);
  curl.easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl.easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
  curl.easy_setopt(e, CURLOPT_TIMEOUT_MS, timeout_ms);
  curl.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);  // timeouts must not raise signals in the game
  // Refuses a reply whose announced length is over the cap before any of it arrives; the write
  // callback catches replies without a length.
  curl.easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_reply));
  curl.easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpRequest::Impl::on_write);
  curl.easy_setopt(e, CURLOPT_WRITEDATA, &impl);
  curl.easy_setopt(e, CURLOPT_ERRORBUFFER, impl.error_buffer);
  curl.easy_setopt(e, CURLOPT_PRIVATE, static_cast<void*>(request.get()));

  if (curl.multi_add_handle(impl.multi->handle, e) != CURLM_OK) return fail_to_start("cannot start the transfer");
  return request;
}

void poll() {
  const std::shared_ptr<Multi> multi = multi_slot();
  if (!multi || !multi->handle) return;
  const Curl& curl = multi->curl;
  int running = 0;
  curl.multi_perform(multi->handle, &running);

  int queued = 0;
  while (CURLMsg* msg = curl.multi_info_read(multi->handle, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    // The message dies with the removal of its handle, so take what is needed first.
    CURL* easy = msg->easy_handle;
    const CURLcode result = msg->data.result;
    void* owner = nullptr;
    curl.easy_getinfo(easy, CURLINFO_PRIVATE, &owner);
    auto* request = static_cast<HttpRequest*>(owner);
    if (!request) continue;
    HttpRequest::Impl& impl = *request->impl_;

    if (result == CURLE_OK) {
      long code = 0;
      curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
      request->status_ = code;
    } else {
      request->network_error_ = true;
      if (impl.too_large || result == CURLE_FILESIZE_EXCEEDED) {
        request->error_ = "reply larger than " + std::to_string(impl.max_reply) + " bytes";
      } else if (impl.error_buffer[0] != '\0') {
        request->error_ = impl.error_buffer;
      } else {
        request->error_ = curl.easy_strerror(result);
      }
    }
    // A cut-off body is never handed out: a prefix of a reply could still parse.
    if (!request->network_error_) request->body_ = std::move(impl.received);
    impl.received.clear();
    request->done_ = true;
    impl.detach();
  }
}

}  // namespace engine::net
