// Floating-point std::from_chars and std::to_chars for the web build, whose C++ library (an
// older libc++) has only the integer ones. Put before every source by the web build (-include);
// with a library that has them this header adds nothing. The browser's C locale is fixed, so
// strtod and snprintf read and write the same text as the standard functions.
#pragma once
#include <charconv>

#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace std {
namespace escape_floats {

// from_chars refuses what strtod would skip or take as well: blanks, a '+', a hex prefix.
template <typename F>
from_chars_result parse(const char* first, const char* last, F& value) {
  if (first == last || *first == ' ' || *first == '\t' || *first == '\n' || *first == '\r' || *first == '\f' ||
      *first == '\v' || *first == '+')
    return {first, errc::invalid_argument};
  std::string text(first, last);
  const char* digits = text.c_str() + (text[0] == '-' ? 1 : 0);
  if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) text.resize(digits - text.c_str() + 1);
  errno = 0;
  char* end = nullptr;
  const F v = sizeof(F) == sizeof(float) ? static_cast<F>(std::strtof(text.c_str(), &end))
                                         : static_cast<F>(std::strtod(text.c_str(), &end));
  if (end == text.c_str()) return {first, errc::invalid_argument};
  const char* ptr = first + (end - text.c_str());
  if (errno == ERANGE && (v == 0 || std::isinf(v))) return {ptr, errc::result_out_of_range};
  value = v;
  return {ptr, errc{}};
}

template <typename F>
to_chars_result write(char* first, char* last, F value, int precision) {
  char buf[64];
  int n = 0;
  if (precision >= 0) {
    n = std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(value));
  } else {
    // The shortest text that reads back as the same value.
    for (int p = 1; p <= (sizeof(F) == sizeof(float) ? 9 : 17); ++p) {
      n = std::snprintf(buf, sizeof buf, "%.*g", p, static_cast<double>(value));
      F back{};
      parse(buf, buf + n, back);
      if (back == value || std::isnan(value)) break;
    }
  }
  if (n < 0 || n > last - first) return {last, errc::value_too_large};
  std::memcpy(first, buf, static_cast<std::size_t>(n));
  return {first + n, errc{}};
}

}  // namespace escape_floats

inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
  return escape_floats::parse(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  return escape_floats::parse(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, float value) {
  return escape_floats::write(first, last, value, -1);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
  return escape_floats::write(first, last, value, -1);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format, int precision) {
  return escape_floats::write(first, last, value, precision);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format, int precision) {
  return escape_floats::write(first, last, value, precision);
}

}  // namespace std
#endif
