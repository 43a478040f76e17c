// The reference server's readers on any bytes: the request head, and the form body.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/contact-server/form.hpp"
#include "tools/contact-server/http_server.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const contact::Head head = contact::parse_head(text, contact::kBodyMax);
  if (!head.refusal && head.content_length > contact::kBodyMax) std::abort();
  const contact::ParseResult form = contact::parse_message(text);
  if (form.sts == contact::Sts::kStored &&
      (form.message.msg.size() > contact::kMsgMax || !contact::is_utf8_text(form.message.msg)))
    std::abort();
  return 0;
}
