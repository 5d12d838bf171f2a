#pragma once

// The scene at clock values other than 0, as tests/reference works it out with GNU MPFR from
// the scene's definition alone (its tests check every value here against it). The scene's own
// tests compare the scene with these on every build.

#include <cstdint>

// The wobble and one copy's screen positions: the last copy of frame 1's growing pass (turned
// 177 degrees about each axis, at scale 8.800015449523926).
inline constexpr int kIndependentCopy = 176;

struct IndependentCopy {
  uint32_t ticks;
  int32_t wobble_x, wobble_y;
  float wobble_z;
  int32_t positions[4][2][2];  // [corner][quad] = {sx, sy}
};

// 0 (the worked example), an hour, a day, a week, 2^31 ms, 3e9 ms and the last tick count
// before the wrap.
inline constexpr IndependentCopy kIndependentCopies[] = {
    // clang-format off
    {0u, 2, 1, 0x1p+1f,
     {{{296, 239}, {216, 244}}, {{384, 325}, {305, 372}}, {{474, 161}, {448, 235}}, {{243, 138}, {329, 160}}}},
    {3600000u, 2, 1, 0x1.0549fep+1f,
     {{{296, 240}, {216, 248}}, {{387, 322}, {311, 372}}, {{471, 154}, {448, 230}}, {{239, 141}, {326, 160}}}},
    {86400000u, 2, 2, 0x1.e0f4cp+0f,
     {{{273, 163}, {196, 224}}, {{348, 263}, {303, 335}}, {{482, 298}, {429, 254}}, {{251, 185}, {344, 110}}}},
    {604800000u, 1, 3, 0x1.f35fa8p+0f,
     {{{339, 108}, {274, 213}}, {{268, 203}, {218, 278}}, {{357, 307}, {338, 250}}, {{421, 313}, {438, 196}}}},
    {2147483648u, 2, 1, 0x1.19ec7ep+1f,
     {{{297, 243}, {219, 265}}, {{400, 310}, {332, 372}}, {{455, 131}, {445, 209}}, {{224, 156}, {313, 160}}}},
    {3000000000u, 0, 1, -0x1.3f69acp+0f,
     {{{245, 218}, {263, 312}}, {{374, 188}, {399, 280}}, {{465, 171}, {402, 136}}, {{226, 331}, {201, 181}}}},
    {4294967295u, 1, 0, 0x1.8a7e66p+0f,
     {{{353, 313}, {307, 243}}, {{243, 345}, {194, 229}}, {{367, 84}, {356, 232}}, {{363, 181}, {428, 250}}}},
    // clang-format on
};

// Every line of frames 1..frames, in the order drawn, folded one 32-bit word at a time:
// x1, y1, x2, y2, colour.
struct IndependentDigest {
  uint32_t ticks;
  int frames;
  uint64_t digest;
};

inline constexpr uint64_t kDigestStart = 0xcbf29ce484222325u;

inline uint64_t digest_line(uint64_t digest, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            uint32_t colour) {
  const uint32_t words[5] = {static_cast<uint32_t>(x1), static_cast<uint32_t>(y1),
                             static_cast<uint32_t>(x2), static_cast<uint32_t>(y2), colour};
  for (uint32_t word : words)
    digest = (digest ^ word) * 0x100000001b3u;
  return digest;
}

// A day, 2^31 ms and the last tick count before the wrap: three wobbles, every angle at every
// scale.
inline constexpr IndependentDigest kIndependentDigests[] = {
    {86400000u, 360, 0xa3cbaf1f77704661u},
    {2147483648u, 360, 0x5953b98693faf531u},
    {4294967295u, 360, 0x93db105aaa9b942du},
};
