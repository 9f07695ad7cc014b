// Small text helpers of the host side.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

// A text without the blanks around it.
inline std::string env_trim(std::string_view s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(' ');
  return std::string(s.substr(a, b - a + 1));
}

// A zero-terminated text read no further than max bytes; empty for null.
inline std::string env_bounded(const char* s, size_t max) {
  if (s == nullptr) return {};
  return std::string(s, strnlen(s, max));
}
