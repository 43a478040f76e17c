// Settings of the build: defaults in one place (settings.cpp), overridden by a settings file
// (KEY=VALUE lines, # comments) and by --set KEY=VALUE on the command line, in that order.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine::settings {

// Known keys and their defaults.
inline constexpr const char* kWebBaseUrl = "web.base_url";   // the maker's web server
inline constexpr const char* kStoreId = "store.package_id";  // the store page identifier
// Where the store's own links (market://details?id=ID) cannot be opened, as on a desktop, the
// store's web page: this text followed by the ID. Empty: the link is passed on as it is.
inline constexpr const char* kStoreWebUrl = "store.web_url";
inline constexpr const char* kStorePassword = "store.password";     // preference-store cipher password
inline constexpr const char* kStoreSalt = "store.salt";             // preference-store cipher salt
inline constexpr const char* kFixedStep = "time.fixed_step";        // fixed simulation step, seconds
inline constexpr const char* kNetReachable = "net.reachable";       // "auto", "true" or "false"
inline constexpr const char* kHttpTimeout = "net.timeout_seconds";  // whole exchange limit
inline constexpr const char* kHttpMaxReply = "net.max_reply_bytes";
// The font file used when the content folder has none of its own (fixture folders); the game
// sets it to the font its build installed.
inline constexpr const char* kFontFallback = "draw.font_fallback";
// Font files (separated by ':') for characters the game's font has no glyph for, tried in
// order before the system's fonts; and whether the system's fonts are searched at all.
inline constexpr const char* kFallbackFonts = "draw.fallback_fonts";
inline constexpr const char* kSystemFonts = "draw.system_fonts";
// Decoded pictures are kept for reuse up to this many MiB; beyond it the least recently shown
// go first (what a phone can spare).
inline constexpr const char* kPictureBudget = "draw.picture_budget_mib";

// The value of a key: the override if any, else the default, else "".
std::string get(const std::string& key);
float get_float(const std::string& key, float fallback);
long get_int(const std::string& key, long fallback);
bool get_bool(const std::string& key, bool fallback);

// A settings file larger than this is not read.
inline constexpr std::size_t kMaxFileBytes = 64 * 1024;

// Sets an override (as --set does). A numeric setting outside its range (or not a number) is
// refused with a log line naming the key, and the value in use stays; returns false then.
bool set(const std::string& key, const std::string& value);
// Reads KEY=VALUE lines; returns false (with a log line) when something is at the path but is not
// a readable regular file of at most kMaxFileBytes, or, when `required`, when nothing is there.
// Bad lines are logged, a few and then a count.
bool load_file(const std::string& path, bool required = false);
// Reads KEY=VALUE lines from a settings file's contents; `name` is used in log lines.
void load_text(std::string_view text, const std::string& name);
// Parses "KEY=VALUE"; returns false when there is no '='. A key the game does not know is
// logged and ignored.
bool set_from_argument(const std::string& key_equals_value);
// Drops all overrides (tests).
void reset();

}  // namespace engine::settings
