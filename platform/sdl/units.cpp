#include "platform/sdl/units.h"

namespace sdl_driver {

size_t utf8_read(const unsigned char *bytes, size_t length, uint32_t &code) {
  const unsigned char lead = bytes[0];
  code = kReplacementCharacter;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  // The lead byte says how many bytes follow and what the first of them may be: the narrower
  // ranges after E0, ED, F0 and F4 are what keep out overlong forms, surrogates and codes past
  // U+10FFFF. C0, C1 and F5 to FF lead nothing.
  size_t count = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    count = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  uint32_t value = lead & (0x3Fu >> count);
  for (size_t i = 1; i <= count; ++i) {
    if (i >= length || bytes[i] < low || bytes[i] > high) return i;
    value = (value << 6) | (bytes[i] & 0x3Fu);
    low = 0x80;
    high = 0xBF;
  }
  code = value;
  return count + 1;
}

int32_t wheel_turns(int64_t notches, int16_t (&turns)[kWheelMessages]) {
  constexpr int64_t kMost = int64_t{kNotchesPerMessage} * kWheelMessages;
  int64_t left = notches > kMost ? kMost : notches < -kMost ? -kMost : notches;
  int32_t count = 0;
  while (left != 0) {
    const int64_t part = left > kNotchesPerMessage    ? kNotchesPerMessage
                         : left < -kNotchesPerMessage ? -kNotchesPerMessage
                                                      : left;
    turns[count++] = static_cast<int16_t>(part * 120);
    left -= part;
  }
  return count;
}

}  // namespace sdl_driver
