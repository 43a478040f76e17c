/*
 * Looks settings up by string key in two layers: an override if there is one, else the built-in
 * default, else an empty string. Files and KEY=VALUE arguments both end in set(), which checks the
 * value first, so a refused one leaves the earlier value standing. The typed getters parse the
 * string on each read and give the caller's fallback when it does not parse.
 */
#include "engine/sys/settings.hpp"

#include <charconv>
#include <cmath>

#include "engine/platform/files.hpp"
#include "engine/sys/log.hpp"

namespace engine::settings {
namespace {

// Doubles as the list of known keys: set_from_argument() ignores a key without a row here, so a
// new setting needs one even when its default is empty.
const std::map<std::string, std::string>& defaults() {
  static const std::map<std::string, std::string> d = {
      {kWebBaseUrl, "https://contact.escape-rooms.example"},
      {kStoreId, "example.escape.rooms"},
      {kStoreWebUrl, "https://play.google.com/store/apps/details?id="},
      {kStorePassword, "Tq1rDmT1rYp8HnIu7GyU"},
      {kStoreSalt, "Jd4RwX9pGe2MkT7sYb3C"},
      {kFixedStep, "0.02"},
      {kNetReachable, "auto"},
      {kHttpTimeout, "15"},
      {kHttpMaxReply, "65536"},
      {kPictureBudget, "80"},
      {kSystemFonts, "true"},
      // Set by the game at start-up, or by a player who knows the file.
      {kFontFallback, ""},
      {kFallbackFonts, ""},
  };
  return d;
}

// The values a numeric setting may take. A step near zero would make every frame take thousands
// of steps (and the contact wait start a request each frame); a huge one stops game time.
struct Range {
  double min, max;
  bool whole;  // an integer setting
};
// Both bounds are allowed values. A key without a row is not range-checked.
const std::map<std::string, Range>& ranges() {
  static const std::map<std::string, Range> r = {
      {kFixedStep, {0.0001, 1.0, false}},
      {kHttpTimeout, {1, 600, false}},
      {kHttpMaxReply, {16, 16 << 20, true}},
      {kPictureBudget, {1, 1 << 16, true}},
  };
  return r;
}

// Why a value is refused for a key, or "" when it is fine.
std::string refusal(const std::string& key, const std::string& value) {
  if (key == kNetReachable && value != "auto" && value != "true" && value != "false")
    return "is not auto, true or false";
  auto it = ranges().find(key);
  if (it == ranges().end()) return {};
  const Range& r = it->second;
  double v = 0;
  auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
  // The whole string must be used up, so "15s" is refused although its start parses. The finite
  // test is needed because from_chars also reads "inf" and "nan".
  const bool number =
      ec == std::errc() && p == value.data() + value.size() && std::isfinite(v) && (!r.whole || v == std::floor(v));
  if (number && v >= r.min && v <= r.max) return {};
  auto text = [](double d) {
    // to_string gives six decimals: 0.0001 becomes "0.000100" and is cut to "0.0001"; 600 becomes
    // "600.000000", then "600.", then "600". The point keeps the zeros of the whole part from
    // being cut.
    std::string t = std::to_string(d);
    t.erase(t.find_last_not_of('0') + 1);
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t;
  };
  return std::string(number ? "is out of range" : "is not a number") + " (" + text(r.min) + " to " + text(r.max) + ")";
}

std::map<std::string, std::string>& overrides() {
  static std::map<std::string, std::string> o;
  return o;
}

// The CR is trimmed because load_text() splits at LF only, which leaves one at the end of each
// line of a CRLF file.
std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

}  // namespace

std::string get(const std::string& key) {
  // An override that is an empty string still hides the default.
  if (auto it = overrides().find(key); it != overrides().end()) return it->second;
  if (auto it = defaults().find(key); it != defaults().end()) return it->second;
  return {};
}

float get_float(const std::string& key, float fallback) {
  std::string v = get(key);
  float out = fallback;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  // from_chars stores what it could read even when text follows, so "0.02x" leaves 0.02 in out;
  // the end test turns that into the fallback.
  return (ec == std::errc() && p == v.data() + v.size()) ? out : fallback;
}

long get_int(const std::string& key, long fallback) {
  std::string v = get(key);
  long out = fallback;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  return (ec == std::errc() && p == v.data() + v.size()) ? out : fallback;
}

// Matching is exact and case-sensitive: "True" yields the fallback.
bool get_bool(const std::string& key, bool fallback) {
  std::string v = get(key);
  if (v == "true" || v == "1" || v == "yes") return true;
  if (v == "false" || v == "0" || v == "no") return false;
  return fallback;
}

// Does not check that the key is known; that happens only in set_from_argument().
bool set(const std::string& key, const std::string& value) {
  if (std::string why = refusal(key, value); !why.empty()) {
    log::write("settings: " + key + "=" + value + " refused: it " + why + "; " + key + " stays " + get(key));
    return false;
  }
  overrides()[key] = value;
  return true;
}

// False means only that the text is not KEY=VALUE. An unknown key or a refused value has already
// been logged and gives true, so load_text() does not report the line a second time.
bool set_from_argument(const std::string& kv) {
  // Splits at the first '=', so "k=a=b" gives the value "a=b".
  auto eq = kv.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  const std::string key = trim(kv.substr(0, eq));
  // A misspelt key would otherwise change nothing without a word.
  if (!defaults().count(key)) {
    log::write("settings: unknown key " + key + "; ignored");
    return true;
  }
  set(key, trim(kv.substr(eq + 1)));
  return true;
}

bool load_file(const std::string& path, bool required) {
  using Read = platform::FileLayer::Read;
  auto file = platform::files().read_regular(path, kMaxFileBytes);
  switch (file.status) {
    case Read::kMissing:
      if (!required) return true;  // no file: nothing to override
      log::write("settings: " + path + " does not exist");
      return false;
    case Read::kNotRegular: log::write("settings: " + path + " is not a regular file; not read"); return false;
    case Read::kTooLarge:
      log::write("settings: " + path + " is larger than " + std::to_string(kMaxFileBytes) + " bytes; not read");
      return false;
    case Read::kFailed: log::write("settings: cannot read " + path + ": " + file.error); return false;
    case Read::kOk: break;
  }
  // Bad lines are logged but do not fail the load; the result only tells whether the file could be
  // read.
  load_text(file.data, path);
  return true;
}

void load_text(std::string_view text, const std::string& name) {
  const std::string& path = name;
  std::string_view rest = text;
  // Editors on some systems start a UTF-8 file with a byte order mark; it is not part of a key.
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  log::Capped bad("lines of " + path + " that are not KEY=VALUE");
  long n = 0;
  while (!rest.empty()) {
    std::size_t lf = rest.find('\n');
    std::string line(rest.substr(0, lf));
    rest = lf == std::string_view::npos ? std::string_view{} : rest.substr(lf + 1);
    // Blank and comment lines count too, so the logged number matches the one an editor shows.
    ++n;
    std::string t = trim(line);
    // Tested after trimming, so an indented '#' also starts a comment. A '#' further along belongs
    // to the value.
    if (t.empty() || t[0] == '#') continue;
    if (!set_from_argument(t)) bad.write("settings: " + path + ":" + std::to_string(n) + " is not KEY=VALUE");
  }
}

void reset() { overrides().clear(); }

}  // namespace engine::settings
