// Every drawing routine called with arbitrary int32 arguments and sprite headers, against arrays
// fenced by guard elements. Under the sanitize preset the guards are also poisoned for the length
// of each call, so that a stray read is caught as well as a stray write; the sanitizers catch any
// overflow or other undefined behaviour in the arithmetic.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "draw/framebuffer.h"
#include "draw/line.h"
#include "draw/pixel.h"
#include "draw/span.h"
#include "draw/sprite.h"
#include "draw/text.h"

#if defined(__SANITIZE_ADDRESS__)
#define TW_FUZZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TW_FUZZ_ASAN 1
#endif
#endif
#if defined(TW_FUZZ_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr long kCalls = 1'100'000;
// Under an emulator the runs on views take a tenth (tests/CMakeLists.txt says why); the run of
// arbitrary arguments stays whole, so that its rare whole-frame routines still get their share.
#if defined(TW_TESTS_EMULATED)
constexpr long kSample = 10;
#else
constexpr long kSample = 1;
#endif

constexpr size_t kGuard = 16;
constexpr uint32_t kFence = 0xDEADBEEFu;
constexpr size_t kSpriteCap = 8192;
constexpr size_t kBlurCap = 4096;

void poison(const void *begin, size_t bytes) {
#if defined(TW_FUZZ_ASAN)
  ASAN_POISON_MEMORY_REGION(begin, bytes);
#else
  (void)begin;
  (void)bytes;
#endif
}

void unpoison(const void *begin, size_t bytes) {
#if defined(TW_FUZZ_ASAN)
  ASAN_UNPOISON_MEMORY_REGION(begin, bytes);
#else
  (void)begin;
  (void)bytes;
#endif
}

// splitmix64: deterministic, so a failure comes back on every run.
struct Random {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
  int32_t between(int32_t lo, int32_t hi) {  // inclusive, hi - lo small
    return lo + static_cast<int32_t>(below(static_cast<uint32_t>(hi - lo + 1)));
  }
  int32_t any() { return static_cast<int32_t>(static_cast<uint32_t>(next())); }
};

constexpr std::array<int32_t, 14> kExtremes = {kMin,  kMin + 1, kMin / 2, -65536, -46341,
                                               -1,    0,        1,        46341,  65535,
                                               65536, 1 << 30,  kMax - 1, kMax};

// A coordinate on an axis of the given length: near either edge, at an extreme, on the screen,
// or anything at all.
int32_t coordinate(Random &random, int32_t length, int32_t reach = 4) {
  switch (random.below(8)) {
    case 0:
    case 1:
      return random.between(-reach, reach);
    case 2:
    case 3:
      return length + random.between(-reach, reach);
    case 4:
      return kExtremes[random.below(kExtremes.size())];
    case 5:
    case 6:
      return random.between(0, length - 1);
    default:
      return random.any();
  }
}

// A second end close to the first (clamped into int32), or anywhere: the wide case is made rare
// where a routine's cost grows with the area it covers.
int32_t partner(Random &random, int32_t first, int32_t length, uint32_t wide_one_in) {
  if (random.below(wide_one_in) == 0) return coordinate(random, length);
  const int64_t other = static_cast<int64_t>(first) + random.between(-8, 8);
  return static_cast<int32_t>(other < kMin ? kMin : other > kMax ? kMax : other);
}

uint32_t colour(Random &random) {
  return random.below(4) == 0 ? static_cast<uint32_t>(random.any())
                              : static_cast<uint32_t>(random.any()) & 0x00FFFFFFu;
}

struct FencedFrame {
  uint32_t before[kGuard];
  Framebuffer pixels;
  uint32_t after[kGuard];
};

std::unique_ptr<FencedFrame> make_frame(Random &random) {
  auto frame = std::make_unique<FencedFrame>();
  for (uint32_t &guard : frame->before)
    guard = kFence;
  for (uint32_t &guard : frame->after)
    guard = kFence;
  for (uint32_t &pixel : frame->pixels)
    pixel = static_cast<uint32_t>(random.any()) & 0x00FFFFFFu;
  return frame;
}

void fence(FencedFrame &frame) {
  poison(frame.before, sizeof frame.before);
  poison(frame.after, sizeof frame.after);
}

bool intact(FencedFrame &frame) {
  unpoison(frame.before, sizeof frame.before);
  unpoison(frame.after, sizeof frame.after);
  for (size_t i = 0; i < kGuard; ++i) {
    if (frame.before[i] != kFence || frame.after[i] != kFence) return false;
  }
  return true;
}

// An array whose first `count` elements after the leading guard are handed to a routine; the
// rest of the storage is the trailing guard. Only the guard elements next to the array are
// checked by value; under the sanitizers all of the storage outside it is poisoned.
template <class T>
struct FencedArray {
  std::vector<T> storage;
  size_t count = 0;

  explicit FencedArray(size_t capacity) : storage(kGuard + capacity + kGuard) {}

  std::span<T> open(size_t n) {
    count = n;
    for (size_t i = 0; i < kGuard; ++i) {
      storage[i] = static_cast<T>(kFence);
      storage[kGuard + count + i] = static_cast<T>(kFence);
    }
    poison(storage.data(), kGuard * sizeof(T));
    poison(storage.data() + kGuard + count, (storage.size() - kGuard - count) * sizeof(T));
    return std::span<T>(storage.data() + kGuard, count);
  }

  bool intact() {
    unpoison(storage.data(), storage.size() * sizeof(T));
    for (size_t i = 0; i < kGuard; ++i) {
      if (storage[i] != static_cast<T>(kFence)) return false;
      if (storage[kGuard + count + i] != static_cast<T>(kFence)) return false;
    }
    return true;
  }
};

// A sprite header and element count: mostly sizes that fit (or miss by one), sometimes sprites
// wider than the screen, extremes whose product overflows 32 bits, or anything at all.
void sprite_shape(Random &random, int32_t &w, int32_t &h, size_t &count) {
  switch (random.below(6)) {
    case 0:
    case 1: {
      w = random.between(1, 64);
      h = random.between(1, 64);
      const int64_t fit = static_cast<int64_t>(w) * h + 2 + random.between(-1, 1);
      count = static_cast<size_t>(fit < 0 ? 0 : fit > int64_t{kSpriteCap} ? kSpriteCap : fit);
      return;
    }
    case 2:
      w = random.between(630, 700);
      h = random.between(1, 11);
      count = static_cast<size_t>(w) * h + 2;
      return;
    case 3:
      w = kExtremes[random.below(kExtremes.size())];
      h = kExtremes[random.below(kExtremes.size())];
      count = random.below(kSpriteCap + 1);
      return;
    case 4:
      w = random.between(-2, 40);
      h = random.between(-2, 40);
      count = random.below(kSpriteCap + 1);
      return;
    default:
      w = random.any();
      h = random.any();
      count = random.below(4) == 0 ? random.below(3) : random.below(kSpriteCap + 1);
      return;
  }
}

// sprite_size worked out in floating point: exact wherever the count is below 2^53, and far
// above INT32_MAX wherever it is not.
int32_t expected_size(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const double w = x1 > x2 ? double(x1) - x2 + 1 : double(x2) - x1 + 1;
  const double h = y1 > y2 ? double(y1) - y2 + 1 : double(y2) - y1 + 1;
  const double count = w * h + 2;
  return count > kMax ? kMax : static_cast<int32_t>(count);
}

enum Routine {
  kClear,
  kLine,
  kLineAdd,
  kHline,
  kVline,
  kBox,
  kFillBox,
  kSpriteSize,
  kSpriteGet,
  kSpritePut,
  kSpritePutTransparent,
  kSpritePutBlend,
  kCopy,
  kCopySelf,
  kPixel,
  kBlurFrame,
  kBlurArray,
  kRoutines
};

// The four routines that cost a whole frame per call come up once in 4000 calls between them.
Routine pick(Random &random) {
  if (random.below(4000) == 0) {
    constexpr Routine heavy[] = {kClear, kCopy, kCopySelf, kBlurFrame};
    return heavy[random.below(4)];
  }
  constexpr Routine light[] = {kLine,
                               kLineAdd,
                               kHline,
                               kVline,
                               kBox,
                               kFillBox,
                               kSpriteSize,
                               kSpriteGet,
                               kSpritePut,
                               kSpritePut,
                               kSpritePutTransparent,
                               kSpritePutBlend,
                               kPixel,
                               kBlurArray};
  return light[random.below(sizeof light / sizeof light[0])];
}

TEST(DrawFuzz, ArbitraryArgumentsStayInsideTheirArrays) {
  Random random{0x7A21'5EEDull};
  auto frame = make_frame(random);
  auto source = make_frame(random);
  FencedArray<int32_t> sprite(kSpriteCap);
  FencedArray<uint32_t> blur(kBlurCap);
  for (size_t i = 0; i < sprite.storage.size(); ++i)
    sprite.storage[i] = random.any() & 0xFFFFFF;
  for (size_t i = 0; i < blur.storage.size(); ++i)
    blur.storage[i] = random.any() & 0xFFFFFF;

  long calls[kRoutines] = {};
  for (long n = 0; n < kCalls; ++n) {
    const Routine routine = pick(random);
    ++calls[routine];
    const int32_t a = coordinate(random, kScreenWidth);
    const int32_t b = coordinate(random, kScreenHeight);
    int32_t c = coordinate(random, kScreenWidth);
    int32_t d = coordinate(random, kScreenHeight);
    bool sprite_used = false;
    bool blur_used = false;

    fence(*frame);
    fence(*source);
    switch (routine) {
      case kClear:
        buffer_clear(frame->pixels);
        break;
      case kLine:
        draw_line(frame->pixels, a, b, c, d, colour(random));
        break;
      case kLineAdd:
        draw_line_add(frame->pixels, a, b, c, d, colour(random));
        break;
      case kHline:
        draw_hline(frame->pixels, a, b, c, colour(random));
        break;
      case kVline:
        draw_vline(frame->pixels, a, b, d, colour(random));
        break;
      case kBox:
        draw_box(frame->pixels, a, b, c, d, colour(random));
        break;
      case kFillBox: {
        // One extent wide at a time, both only rarely: a full-screen fill costs a whole frame.
        const uint32_t shape = random.below(512);
        const bool wide_x = shape == 0 || shape % 8 == 1;
        const bool wide_y = shape == 0 || shape % 8 == 2;
        c = wide_x ? c : partner(random, a, kScreenWidth, 1u << 30);
        d = wide_y ? d : partner(random, b, kScreenHeight, 1u << 30);
        fill_box(frame->pixels, a, b, c, d, colour(random));
        break;
      }
      case kSpriteSize:
        ASSERT_EQ(sprite_size(a, b, c, d), expected_size(a, b, c, d))
            << "sprite_size(" << a << ", " << b << ", " << c << ", " << d << ")";
        break;
      case kSpriteGet: {
        c = partner(random, a, kScreenWidth, 3);
        d = partner(random, b, kScreenHeight, 3);
        const int32_t needed = sprite_size(a, b, c, d);
        size_t count = random.below(kSpriteCap + 1);
        if (random.below(2) == 0 && needed <= static_cast<int32_t>(kSpriteCap)) {
          count = static_cast<size_t>(needed) - random.below(2);
        }
        sprite_get(frame->pixels, a, b, c, d, sprite.open(count));
        sprite_used = true;
        break;
      }
      case kSpritePut:
      case kSpritePutTransparent:
      case kSpritePutBlend: {
        int32_t w = 0;
        int32_t h = 0;
        size_t count = 0;
        sprite_shape(random, w, h, count);
        const int32_t x = coordinate(random, kScreenWidth, 72);
        const int32_t y = coordinate(random, kScreenHeight, 72);
        const std::span<int32_t> array = sprite.open(count);
        if (count > 0) array[0] = w;
        if (count > 1) array[1] = h;
        if (routine == kSpritePut) sprite_put(frame->pixels, x, y, array);
        if (routine == kSpritePutTransparent) sprite_put_transparent(frame->pixels, x, y, array);
        if (routine == kSpritePutBlend) sprite_put_blend(frame->pixels, x, y, array);
        sprite_used = true;
        break;
      }
      case kCopy:
        buffer_copy(frame->pixels, source->pixels);
        break;
      case kCopySelf:
        buffer_copy(frame->pixels, frame->pixels);
        break;
      case kPixel:
        draw_pixel(frame->pixels, a, b, colour(random));
        break;
      case kBlurFrame:
        buffer_blur(frame->pixels);
        break;
      case kBlurArray: {
        const size_t count =
            random.below(8) != 0 ? 1280 + random.between(-2, 3) : random.below(kBlurCap + 1);
        buffer_blur(blur.open(count));
        blur_used = true;
        break;
      }
      case kRoutines:
        break;
    }
    const bool frames_intact = intact(*frame) && intact(*source);
    const bool sprite_intact = !sprite_used || sprite.intact();
    const bool blur_intact = !blur_used || blur.intact();
    ASSERT_TRUE(frames_intact && sprite_intact && blur_intact)
        << "call " << n << ": routine " << routine << " with " << a << ", " << b << ", " << c
        << ", " << d << "; sprite count " << sprite.count << ", header "
        << (sprite.count > 1 ? sprite.storage[kGuard] : 0) << " x "
        << (sprite.count > 1 ? sprite.storage[kGuard + 1] : 0) << "; blur count " << blur.count;
  }
  // Every routine must have had its share, the whole-frame ones included.
  for (int r = 0; r < kRoutines; ++r)
    EXPECT_GT(calls[r], 25) << "routine " << r;
}

// The same routines on views of arbitrary shape, each over an array of exactly the elements its
// last row ends at, so that a write one past the view is a write into the guard; the gap
// between width and pitch must keep its values too. A few views are empty in every way a
// caller could get one wrong, over the same array.
TEST(DrawFuzz, ViewsOfAnyShapeStayInsideTheirPixels) {
  Random random{0x51E3'0F1Eull};
  FencedArray<uint32_t> pixels(64 * 72 + 8);
  FencedArray<uint32_t> other(64 * 72 + 8);
  FencedArray<int32_t> sprite(kSpriteCap);
  for (size_t i = 0; i < sprite.storage.size(); ++i)
    sprite.storage[i] = random.any() & 0xFFFFFF;
  constexpr long kViewCalls = 300'000 / kSample;
  for (long n = 0; n < kViewCalls; ++n) {
    const int32_t w = random.between(1, 64);
    const int32_t h = random.between(1, 64);
    const int32_t pitch = w + (random.below(2) == 0 ? 0 : random.between(1, 7));
    const size_t count = static_cast<size_t>(h - 1) * pitch + w;
    const std::span<uint32_t> array = pixels.open(count);
    for (size_t i = 0; i < count; ++i)
      array[i] = i % pitch < static_cast<size_t>(w) ? random.any() & 0xFFFFFF : kFence;
    PixelView view = pixel_view(array, w, h, pitch);
    if (random.below(64) == 0) {
      view = {random.below(2) == 0 ? nullptr : array.data(), random.between(-2, 1) * w,
              random.between(-2, 1) * h, random.below(2) == 0 ? w - 1 : kMin};
    }
    const std::span<uint32_t> source_array = other.open(count);
    const PixelView source = pixel_view(source_array, w, h, pitch);

    const int32_t a = coordinate(random, w);
    const int32_t b = coordinate(random, h);
    const int32_t c = coordinate(random, w);
    const int32_t d = coordinate(random, h);
    const uint32_t routine = random.below(15);
    using Corners = void (*)(PixelView, int32_t, int32_t, int32_t, int32_t, uint32_t);
    constexpr Corners kCorners[] = {draw_line, draw_line_add, draw_box, fill_box};
    bool sprite_used = false;
    switch (routine) {
      case 0:
      case 1:
      case 2:
      case 3:
        kCorners[routine](view, a, b, c, d, colour(random));
        break;
      case 4:
        draw_hline(view, a, b, c, colour(random));
        break;
      case 5:
        draw_vline(view, a, b, d, colour(random));
        break;
      case 6:
        draw_pixel(view, a, b, colour(random));
        break;
      case 7:
        buffer_clear(view);
        break;
      case 8:
        buffer_blur(view);
        break;
      case 9:
        buffer_copy(view, source);
        break;
      case 10:
        buffer_copy(source, view);
        break;
      case 11:
        sprite_get(view, a, b, c, d, sprite.open(random.below(kSpriteCap + 1)));
        sprite_used = true;
        break;
      default: {
        int32_t sw = 0;
        int32_t sh = 0;
        size_t sprite_count = 0;
        sprite_shape(random, sw, sh, sprite_count);
        const std::span<int32_t> shape = sprite.open(sprite_count);
        if (sprite_count > 0) shape[0] = sw;
        if (sprite_count > 1) shape[1] = sh;
        const int32_t x = coordinate(random, w, 72);
        const int32_t y = coordinate(random, h, 72);
        if (routine == 12) sprite_put(view, x, y, shape);
        if (routine == 13) sprite_put_transparent(view, x, y, shape);
        if (routine == 14) sprite_put_blend(view, x, y, shape);
        sprite_used = true;
        break;
      }
    }
    bool gaps_intact = true;
    for (size_t i = 0; i < count; ++i)
      gaps_intact = gaps_intact && (i % pitch < static_cast<size_t>(w) || array[i] == kFence);
    ASSERT_TRUE(pixels.intact() && other.intact() && (!sprite_used || sprite.intact()) &&
                gaps_intact)
        << "call " << n << ": routine " << routine << " on " << view.width << " x " << view.height
        << " / " << view.pitch << " with " << a << ", " << b << ", " << c << ", " << d;
  }
}

// A byte for a string that is mostly UTF-8 gone wrong: printable ASCII, lead bytes that are and
// are not valid, continuation bytes, the bytes no sequence may hold, and now and then a control.
char text_byte(Random &random) {
  constexpr uint8_t kFrom[] = {0x20, 0xC2, 0xE0, 0xF0, 0x80, 0xC0, 0xF5, 0x01, 0xED, 0xF4};
  constexpr uint8_t kTo[] = {0x7E, 0xDF, 0xEF, 0xF4, 0xBF, 0xC1, 0xFF, 0x1F, 0xED, 0xF4};
  const uint32_t kind = random.below(sizeof kFrom);
  return static_cast<char>(random.between(kFrom[kind], kTo[kind]));
}

// draw_text with any bytes at any position on views of any shape: the string ends its fenced
// array, so that a read past its NUL is a read into the guard, and the view's pixels are those of
// the same string drawn unclipped that land on it, the rest and the gap as they were.
TEST(DrawFuzz, TextOfAnyBytesAtAnyPositionIsItsUnclippedDrawingCut) {
  Random random{0x7E47'F0E7ull};
  constexpr size_t kLongest = 40;
  FencedArray<uint32_t> pixels(24 * 47 + 8);
  FencedArray<char> text(kLongest + 1);
  std::vector<uint32_t> unclipped(kLongest * TEXT_CELL_WIDTH * TEXT_CELL_HEIGHT);
  std::vector<uint32_t> before;
  constexpr long kTextCalls = 40'000 / kSample;
  for (long n = 0; n < kTextCalls; ++n) {
    const int32_t w = random.between(1, 40);
    const int32_t h = random.between(1, 24);
    const int32_t pitch = w + (random.below(2) == 0 ? 0 : random.between(1, 7));
    const size_t count = static_cast<size_t>(h - 1) * pitch + w;
    const std::span<uint32_t> array = pixels.open(count);
    for (size_t i = 0; i < count; ++i)
      array[i] = i % pitch < static_cast<size_t>(w) ? random.any() & 0xFFFFFF : kFence;
    before.assign(array.begin(), array.end());
    const size_t length = random.below(kLongest + 1);
    const std::span<char> bytes = text.open(length + 1);
    for (size_t i = 0; i < length; ++i)
      bytes[i] = text_byte(random);
    bytes[length] = '\0';
    const int32_t x = coordinate(random, w, 250);
    const int32_t y = coordinate(random, h, 12);
    const uint32_t ink = colour(random) | 1;

    const int32_t width = text_width(bytes.data());
    ASSERT_LE(width, static_cast<int32_t>(length) * TEXT_CELL_WIDTH);
    std::fill(unclipped.begin(), unclipped.end(), 0);
    if (width > 0)
      draw_text(pixel_view(unclipped, width, TEXT_CELL_HEIGHT), 0, 0, bytes.data(), ink);
    draw_text(pixel_view(array, w, h, pitch), x, y, bytes.data(), ink);

    int64_t misses = 0;
    for (size_t i = 0; i < count; ++i) {
      const int64_t u = static_cast<int64_t>(i % pitch) - x;
      const int64_t v = static_cast<int64_t>(i / pitch) - y;
      uint32_t want = before[i];
      if (i % pitch < static_cast<size_t>(w) && u >= 0 && u < width && v >= 0 &&
          v < TEXT_CELL_HEIGHT && unclipped[v * width + u] != 0)
        want = ink;
      misses += array[i] != want;
    }
    ASSERT_TRUE(pixels.intact() && text.intact() && misses == 0)
        << "call " << n << ": " << length << " bytes at " << x << ", " << y << " on " << w << " x "
        << h << " / " << pitch << ", " << misses << " pixels wrong";
  }
}

}  // namespace
