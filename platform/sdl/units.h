#pragma once

// What SDL's typed text and wheel amounts become in the units of Windows' messages: plain
// functions of their arguments, with no display behind them, so that they can be tested alone.

#include <cstddef>
#include <cstdint>

namespace sdl_driver {

inline constexpr uint32_t kReplacementCharacter = 0xFFFD;

// Reads the character at the start of bytes[0, length), length at least 1, into code and
// returns the bytes it took. Strict UTF-8: an overlong form, an encoded surrogate, a code past
// U+10FFFF, a stray continuation byte or a sequence cut short is U+FFFD, taking the longest
// start of a well-formed sequence there is (at least one byte), so the bytes after it are read
// afresh.
size_t utf8_read(const unsigned char *bytes, size_t length, uint32_t &code);

// The most WM_MOUSEWHEEL messages one wheel event becomes: each carries at most
// kNotchesPerMessage notches, as its 16-bit turn holds no more whole ones.
inline constexpr int32_t kNotchesPerMessage = 273, kWheelMessages = 8;
// Splits a turn of that many notches (away from the user positive) into the turns of
// WM_MOUSEWHEEL messages, in 120ths of a notch, and returns how many. More notches than
// kWheelMessages messages carry saturate there; 0 notches give no message.
int32_t wheel_turns(int64_t notches, int16_t (&turns)[kWheelMessages]);

}  // namespace sdl_driver
