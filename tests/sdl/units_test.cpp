// Typed text and wheel turns as the SDL driver turns them into Windows' units: strict UTF-8,
// one U+FFFD for each bad sequence and the rest kept; wheel turns whole, split into 16-bit
// messages and saturating only where one event would need too many.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/units.h"

namespace {

using sdl_driver::kNotchesPerMessage;
using sdl_driver::kWheelMessages;

constexpr uint32_t kBad = sdl_driver::kReplacementCharacter;

// Walks the text by the byte count that utf8_read returns, so a case checks both the codes and how
// far each bad sequence reaches.
std::vector<uint32_t> decode(const std::string &text) {
  std::vector<uint32_t> codes;
  const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
  for (size_t i = 0; i < text.size();) {
    uint32_t code = 0;
    const size_t taken = sdl_driver::utf8_read(bytes + i, text.size() - i, code);
    // A count of 0 would leave i where it is and the loop would never end; a count past the rest
    // would mean a read beyond the text.
    EXPECT_GE(taken, 1u);
    EXPECT_LE(taken, text.size() - i);
    i += taken;
    codes.push_back(code);
  }
  return codes;
}

// A sequence cut short gives one replacement for its whole valid beginning: F0 9F 98 could still
// become a character, so it is a single kBad. Where the second byte can't follow the lead, the
// lead is bad alone and each continuation after it is bad again: E0 80 AF gives three.
TEST(Utf8, StrictWithEachBadSequenceOneReplacementAndTheRestKept) {
  struct {
    const char *name;
    // Built from a literal, so a case can't hold a zero byte: the string would end there.
    std::string bytes;
    std::vector<uint32_t> codes;
  } const cases[] = {
      {"ascii", "a/", {'a', '/'}},
      {"every length at its ends",
       "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       {0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF}},
      {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", {0xD7FF, 0xE000}},
      {"overlong slash", "\xC0\xAFx", {kBad, kBad, 'x'}},
      {"overlong three bytes", "\xE0\x80\xAF", {kBad, kBad, kBad}},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", {kBad, kBad, kBad, kBad}},
      {"encoded surrogate", "\xED\xA0\x80z", {kBad, kBad, kBad, 'z'}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
      {"five-byte lead", "\xF8\x88\x80\x80\x80!", {kBad, kBad, kBad, kBad, kBad, '!'}},
      {"F5 and FF", "\xF5\xFF", {kBad, kBad}},
      {"stray continuation",
       "a\x80"
       "b",
       {'a', kBad, 'b'}},
      {"cut short before a character",
       "\xE2\x82"
       "a\xC3\xA9",
       {kBad, 'a', 0xE9}},
      {"cut short by a new lead", "\xF0\x9F\x98\xE2\x82\xAC", {kBad, 0x20AC}},
      {"cut short at the end", "ok\xF0\x9F\x98", {'o', 'k', kBad}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.bytes), c.codes);
  }
}

// The messages' signed 16-bit turns in order, widened to int32_t to compare with plain numbers.
std::vector<int32_t> turns(int64_t notches) {
  int16_t parts[kWheelMessages];
  const int32_t count = sdl_driver::wheel_turns(notches, parts);
  EXPECT_LE(count, kWheelMessages);
  return std::vector<int32_t>(parts, parts + count);
}

TEST(Wheel, TurnsStayWholeAcrossMessagesAndSaturateAtTheirMost) {
  constexpr int32_t kFull = kNotchesPerMessage * 120;
  // Widened before the multiplication, so that kMost + 1 below is 64-bit too.
  constexpr int64_t kMost = int64_t{kNotchesPerMessage} * kWheelMessages;
  EXPECT_EQ(turns(0), std::vector<int32_t>{});
  EXPECT_EQ(turns(1), std::vector<int32_t>{120});
  EXPECT_EQ(turns(-2), std::vector<int32_t>{-240});
  EXPECT_EQ(turns(kNotchesPerMessage), std::vector<int32_t>{kFull});
  // 300 notches do not fit one message's 16 bits (36000 > 32767): two of them.
  EXPECT_EQ(turns(300), (std::vector<int32_t>{kFull, (300 - kNotchesPerMessage) * 120}));
  EXPECT_EQ(turns(-300), (std::vector<int32_t>{-kFull, -(300 - kNotchesPerMessage) * 120}));
  // INT32_MIN is widened before it is negated, as 2147483648 does not fit in int32_t.
  for (const int64_t notches : {kMost, kMost + 1, int64_t{INT32_MAX}, -int64_t{INT32_MIN}}) {
    EXPECT_EQ(turns(notches), std::vector<int32_t>(kWheelMessages, kFull));
  }
  // Saturation keeps the sign: every message is full, turned the other way.
  EXPECT_EQ(turns(INT32_MIN), std::vector<int32_t>(kWheelMessages, -kFull));
}

}  // namespace
