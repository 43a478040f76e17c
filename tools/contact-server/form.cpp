// Reading and checking the contact form that the game posts.
#include "form.hpp"

#include <array>

namespace contact {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct FieldSlot {
  const char* name;
  // A pointer to a member rather than to data, so one static table serves the Message of every
  // call.
  std::string Message::*member;
  std::size_t cap;
  bool required;
};

// Drives parse_message. The order decides which missing field is reported first, and the count
// must match the seen array there.
const std::array<FieldSlot, 7>& field_slots() {
  static const std::array<FieldSlot, 7> slots = {{
      {"gameid", &Message::gameid, kFieldMax, true},
      {"uniid", &Message::uniid, kFieldMax, false},
      {"dev", &Message::dev, kFieldMax, false},
      {"os", &Message::os, kFieldMax, false},
      {"apriver", &Message::apriver, kFieldMax, false},
      {"mladr", &Message::mladr, kFieldMax, true},
      {"msg", &Message::msg, kMsgMax, true},
  }};
  return slots;
}

ParseResult refuse(Sts sts, std::string reason) {
  ParseResult r;
  r.sts = sts;
  r.reason = std::move(reason);
  return r;
}

}  // namespace

std::optional<std::string> form_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both digits must lie inside the text: "%4" has size 2, so 0 + 2 >= 2 refuses it, while
      // "%41" passes and gives 4 * 16 + 1 = 65, 'A'.
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

bool is_utf8_text(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 == 0) return false;
    if (b0 < 0x80) {
      ++i;
      continue;
    }
    // The lead byte fixes how many continuation bytes follow, the smallest code point that needs
    // that length, and the first bits of cp. For E2 82 AC, cp goes 2, 130, 8364 (U+20AC), above
    // its min of 0x800; C0 80 gives 0, below 0x80, and is refused.
    int extra;
    unsigned min;
    unsigned cp;
    if ((b0 & 0xE0) == 0xC0) {
      extra = 1, min = 0x80, cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2, min = 0x800, cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3, min = 0x10000, cp = b0 & 0x07;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are not text.
    if (cp < min || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
    i += extra + 1;
  }
  return true;
}

ParseResult parse_message(std::string_view body) {
  ParseResult result;
  std::array<bool, 7> seen{};
  const auto& slots = field_slots();

  std::size_t start = 0;
  // The <= gives an empty body or a trailing '&' one more round with an empty pair, which is
  // skipped. After the last pair start is size + 1, which ends the loop.
  while (start <= body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view pair = body.substr(start, end - start);
    start = end + 1;
    if (pair.empty()) continue;

    const std::size_t eq = pair.find('=');
    // Splitting comes before decoding, so an escaped %26 or %3D stays inside its value. Without
    // '=' the whole pair is the name and the value is empty. Unknown names are decoded too, so a
    // broken escape there also refuses the body.
    const auto name = form_decode(pair.substr(0, eq));
    const auto value = form_decode(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1));
    if (!name || !value) return refuse(Sts::kMalformed, "broken %-escape");

    for (std::size_t k = 0; k < slots.size(); ++k) {
      if (*name != slots[k].name) continue;
      if (seen[k]) return refuse(Sts::kMalformed, std::string("field given twice: ") + slots[k].name);
      // Set even for an empty value, so gameid=&gameid=x is refused as a duplicate.
      seen[k] = true;
      if (value->size() > slots[k].cap) return refuse(Sts::kTooLong, std::string("field too long: ") + slots[k].name);
      if (!is_utf8_text(*value)) return refuse(Sts::kNotText, std::string("field not UTF-8 text: ") + slots[k].name);
      result.message.*(slots[k].member) = *value;
    }
  }

  for (const FieldSlot& slot : slots) {
    if (slot.required && (result.message.*(slot.member)).empty())
      return refuse(Sts::kMissingField, std::string("missing or empty field: ") + slot.name);
  }
  return result;
}

}  // namespace contact
