// Reading and checking the contact form that the game posts.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace contact {

// Reply codes of the service. 0 is the only one the game counts as success.
enum class Sts : int {
  kStored = 0,
  kMalformed = 1,      // not a form body, a broken %-escape, or a field given twice
  kMissingField = 2,   // gameid, mladr or msg absent or empty
  kTooLong = 3,        // a field, or the whole body, over its cap
  kNotText = 4,        // a field that is not UTF-8 text (or holds a NUL byte)
  kRefused = 5,        // the server was started with --refuse
  kBusy = 6,           // too many connections or posts from one address, or in all
  kNoSuchService = 8,  // any other path or method
  kStoreFailed = 9,    // the database refused the row
};

inline constexpr std::size_t kFieldMax = 4096;
inline constexpr std::size_t kMsgMax = 16384;
// Room for every field at its cap even when each byte arrives as a three-character escape.
inline constexpr std::size_t kBodyMax = 3 * (6 * kFieldMax + kMsgMax) + 1024;

struct Message {
  std::string gameid, uniid, dev, os, apriver, mladr, msg;
};

struct ParseResult {
  Sts sts = Sts::kStored;
  std::string reason;  // for the server's own log; never holds field contents
  Message message;
};

// Decodes an application/x-www-form-urlencoded body ('+' is a space, %XX a byte) and checks it.
// Fields other than the seven known ones are ignored.
ParseResult parse_message(std::string_view body);

// Decodes one form component; nullopt for a broken %-escape.
std::optional<std::string> form_decode(std::string_view text);

bool is_utf8_text(std::string_view text);

}  // namespace contact
