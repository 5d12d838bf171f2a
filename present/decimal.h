#pragma once

// The one reader of plain decimal numbers, for every program's arguments and the capture
// presenter's setting: digits only (no sign, no space, not empty) and no larger than a limit.

#include <cstdint>
#include <cstring>

// The number that is the whole of [text, end), if it is at most limit; false for anything else,
// with value untouched.
constexpr bool decimal_parse(const char *text, const char *end, uint32_t limit, uint32_t &value) {
  if (text == end) return false;
  uint64_t number = 0;
  for (const char *c = text; c != end; ++c) {
    if (*c < '0' || *c > '9') return false;
    number = number * 10 + static_cast<uint64_t>(*c - '0');
    if (number > limit) return false;
  }
  value = static_cast<uint32_t>(number);
  return true;
}

// The same for a whole string.
inline bool decimal_parse(const char *text, uint32_t limit, uint32_t &value) {
  return decimal_parse(text, text + std::strlen(text), limit, value);
}
