// What every transfer implementation (libcurl's, the browser's) shares: the form encoding of a
// post and the reachability question.
#include "engine/net/http.hpp"
#include "engine/platform/platform.hpp"
#include "engine/sys/settings.hpp"

namespace engine::net {
namespace {

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

void append_encoded(std::string& out, const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : text) {
    if (is_unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
}

}  // namespace

std::string encode_form(const std::vector<FormField>& fields) {
  std::string out;
  for (const FormField& f : fields) {
    if (!out.empty()) out += '&';
    append_encoded(out, f.name);
    out += '=';
    append_encoded(out, f.value);
  }
  return out;
}

bool reachable() {
  // get_bool answers the fallback for anything that is not a boolean, "auto" included.
  const bool if_true = settings::get_bool(settings::kNetReachable, true);
  const bool if_false = settings::get_bool(settings::kNetReachable, false);
  if (if_true == if_false) return if_true;
  return platform::current().network_reachable();
}

}  // namespace engine::net
