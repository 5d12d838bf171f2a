#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "draw/framebuffer.h"

// A framebuffer on the heap (1.2 MB is too much for a test's stack), filled with a background
// that no drawing colour of the tests uses.
struct Screen {
  Framebuffer pixels;
};

inline constexpr uint32_t kBackground = 0x00A5A5A5u;

inline std::unique_ptr<Screen> make_screen(uint32_t fill = kBackground) {
  auto screen = std::make_unique<Screen>();
  for (uint32_t &pixel : screen->pixels)
    pixel = fill;
  return screen;
}

inline uint32_t &at(Framebuffer &framebuffer, int32_t x, int32_t y) {
  return framebuffer[y * kScreenWidth + x];
}

// Checks every pixel of the screen against the expected one, reporting the first few misses.
inline ::testing::AssertionResult screen_matches(
    const Framebuffer &framebuffer, const std::function<uint32_t(int32_t, int32_t)> &expected) {
  int misses = 0;
  auto result = ::testing::AssertionSuccess();
  for (int32_t y = 0; y < kScreenHeight; ++y) {
    for (int32_t x = 0; x < kScreenWidth; ++x) {
      const uint32_t want = expected(x, y);
      const uint32_t got = framebuffer[y * kScreenWidth + x];
      if (got == want) continue;
      if (misses == 0) result = ::testing::AssertionFailure();
      if (++misses <= 5) {
        result << " (" << x << ", " << y << "): got 0x" << std::hex << got << " want 0x" << want
               << std::dec;
      }
    }
  }
  if (misses > 5) result << " ... " << misses << " pixels differ";
  return result;
}
