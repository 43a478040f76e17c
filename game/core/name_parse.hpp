// Numbers read out of scene object names: the stage scenes carry action, click, input, item and
// slot numbers at fixed character positions of their names ("Act025_Mask", "Input_Btn_03_01_Mask").
// Every reader goes through these helpers so that a short or malformed name is treated alike.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace game {

// The characters [pos, pos + len) of `name` read as a signed 8-bit decimal number: an optional sign
// followed by decimal digits only, value within -128..127. A name too short for the range, an empty
// range, any other character or a value out of range gives no number.
inline std::optional<std::int8_t> parse_int8(std::string_view name, std::size_t pos, std::size_t len) {
  if (len == 0 || pos > name.size() || len > name.size() - pos) return std::nullopt;
  const std::string_view s = name.substr(pos, len);
  std::size_t i = 0;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    i = 1;
  }
  if (i == s.size()) return std::nullopt;
  int value = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > 128) return std::nullopt;  // stop before a long run of digits can overflow
  }
  if (negative) value = -value;
  if (value < -128 || value > 127) return std::nullopt;
  return static_cast<std::int8_t>(value);
}

// The same read for handlers that run under the tap guard: a name that gives no number ends the
// tap through the exception.
inline std::int8_t require_int8(std::string_view name, std::size_t pos, std::size_t len) {
  if (auto v = parse_int8(name, pos, len)) return *v;
  throw std::invalid_argument("no number at " + std::to_string(pos) + " in object name \"" + std::string(name) + "\"");
}

}  // namespace game
