#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "present/convert.h"
#include "present/convert_paths.h"

namespace {

using Bytes = std::vector<uint8_t>;

// What each layout holds for one source pixel, written from the channel bytes.
void put(Bytes &out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
uint8_t red(uint32_t p) {
  return static_cast<uint8_t>(p >> 16);
}
uint8_t green(uint32_t p) {
  return static_cast<uint8_t>(p >> 8);
}
uint8_t blue(uint32_t p) {
  return static_cast<uint8_t>(p);
}

void expect_rgb32(Bytes &out, uint32_t p) {
  put(out, p, 4);
}
void expect_bgr32(Bytes &out, uint32_t p) {
  out.insert(out.end(), {red(p), green(p), blue(p), 0});
}
void expect_rgb24(Bytes &out, uint32_t p) {
  out.insert(out.end(), {blue(p), green(p), red(p)});
}
void expect_bgr24(Bytes &out, uint32_t p) {
  out.insert(out.end(), {red(p), green(p), blue(p)});
}
void expect_rgb565(Bytes &out, uint32_t p) {
  put(out, (red(p) >> 3) << 11 | (green(p) >> 2) << 5 | blue(p) >> 3, 2);
}
void expect_bgr565(Bytes &out, uint32_t p) {
  put(out, (blue(p) >> 3) << 11 | (green(p) >> 2) << 5 | red(p) >> 3, 2);
}
void expect_rgb555(Bytes &out, uint32_t p) {
  put(out, (red(p) >> 3) << 10 | (green(p) >> 3) << 5 | blue(p) >> 3, 2);
}
void expect_bgr555(Bytes &out, uint32_t p) {
  put(out, (blue(p) >> 3) << 10 | (green(p) >> 3) << 5 | red(p) >> 3, 2);
}

struct Layout {
  const char *name;
  RowConverter convert;
  size_t bytes;
  void (*expect)(Bytes &, uint32_t);
  const ConverterPaths *paths;
};

const Layout kLayouts[] = {
    {"rgb32", convert_rgb32, 4, expect_rgb32, &kPathsRgb32},
    {"bgr32", convert_bgr32, 4, expect_bgr32, &kPathsBgr32},
    {"rgb24", convert_rgb24, 3, expect_rgb24, &kPathsRgb24},
    {"bgr24", convert_bgr24, 3, expect_bgr24, &kPathsBgr24},
    {"rgb565", convert_rgb565, 2, expect_rgb565, &kPathsRgb565},
    {"bgr565", convert_bgr565, 2, expect_bgr565, &kPathsBgr565},
    {"rgb555", convert_rgb555, 2, expect_rgb555, &kPathsRgb555},
    {"bgr555", convert_bgr555, 2, expect_bgr555, &kPathsBgr555},
};

// Each converter as the programs call it, and each instruction-set path behind it that this
// build has and this processor runs, so that paths this machine would not pick are checked too.
struct Variant {
  std::string name;
  const Layout *layout;
  RowConverter convert;
};

void PrintTo(const Variant &v, std::ostream *os) {
  *os << v.name;
}

std::vector<Variant> variants() {
  std::vector<Variant> all;
  for (const Layout &l : kLayouts) {
    all.push_back({l.name, &l, l.convert});
    all.push_back({std::string(l.name) + "_plain", &l, l.paths->plain});
    if (l.paths->mmx && convert_mmx_usable()) {
      all.push_back({std::string(l.name) + "_mmx", &l, l.paths->mmx});
    }
    if (l.paths->sse2 && convert_sse2_usable())
      all.push_back({std::string(l.name) + "_sse2", &l, l.paths->sse2});
    if (l.paths->ssse3 && convert_ssse3_usable()) {
      all.push_back({std::string(l.name) + "_ssse3", &l, l.paths->ssse3});
    }
    if (l.paths->avx2 && convert_avx2_usable()) {
      all.push_back({std::string(l.name) + "_avx2", &l, l.paths->avx2});
    }
  }
  return all;
}

// Source pixels fenced by inaccessible pages, so that a read of even one byte before or after
// the row faults in every build, not only under the address sanitizer.
struct FencedSource {
  size_t page = 4096;
  size_t span = 4 * page;  // room for the longest row with any offset
  uint8_t *base = nullptr;

#if defined(_WIN32)
  FencedSource() {
    base = static_cast<uint8_t *>(
        VirtualAlloc(nullptr, span + 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (base == nullptr) std::abort();
    DWORD was;
    VirtualProtect(base, page, PAGE_NOACCESS, &was);
    VirtualProtect(base + page + span, page, PAGE_NOACCESS, &was);
  }
  ~FencedSource() {
    VirtualFree(base, 0, MEM_RELEASE);
  }
#else
  FencedSource() {
    page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    span = 4 * page;
    void *map =
        mmap(nullptr, span + 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) std::abort();
    base = static_cast<uint8_t *>(map);
    mprotect(base, page, PROT_NONE);
    mprotect(base + page + span, page, PROT_NONE);
  }
  ~FencedSource() {
    munmap(base, span + 2 * page);
  }
#endif
  FencedSource(const FencedSource &) = delete;
  FencedSource &operator=(const FencedSource &) = delete;

  // The row starts offset bytes after the lower fence.
  uint8_t *at_start(size_t offset) {
    return base + page + offset;
  }
  // The row starts offset bytes past a 4-byte boundary and ends 0 to 3 bytes before the upper
  // fence (flush with it when offset is 0).
  uint8_t *at_end(size_t row_bytes, size_t offset) {
    return base + page + span - row_bytes - (4 - offset) % 4;
  }
};

constexpr size_t kGuard = 32;       // bytes before the row
constexpr size_t kPitchSlack = 64;  // the rest of the surface row after the converted bytes

// Converts the pixels (a copy of them lies at source_bytes) into a row that starts dest_offset
// bytes into a guarded buffer, and checks the row against the layout's formula and every other
// byte against the fill.
void check_row(const Variant &v, const uint8_t *source_bytes, const std::vector<uint32_t> &pixels,
               size_t dest_offset, uint8_t fill) {
  const Layout &l = *v.layout;
  const uint32_t count = static_cast<uint32_t>(pixels.size());
  Bytes buffer(kGuard + dest_offset + count * l.bytes + kPitchSlack, fill);
  v.convert(reinterpret_cast<const uint32_t *>(source_bytes), buffer.data() + kGuard + dest_offset,
            count);

  Bytes expected(kGuard + dest_offset, fill);
  for (uint32_t p : pixels)
    l.expect(expected, p);
  expected.resize(buffer.size(), fill);
  ASSERT_EQ(buffer, expected) << v.name << " count " << count << " dest offset " << dest_offset;
}

class ConverterTest : public testing::TestWithParam<Variant> {};

// Every count through a few blocks of every path, with tails of every length, random pixels
// with the top byte set as often as not, from aligned and unaligned sources against both
// fences, into aligned and unaligned rows with guards on both sides.
TEST_P(ConverterTest, EveryCountMatchesFormulaAndStaysInsideRow) {
  FencedSource fenced;
  std::mt19937 random(1234);
  for (uint32_t count = 0; count <= 150; ++count) {
    std::vector<uint32_t> pixels(count);
    for (uint32_t &p : pixels)
      p = static_cast<uint32_t>(random());
    for (size_t source_offset = 0; source_offset < 4; ++source_offset) {
      for (uint8_t *source :
           {fenced.at_start(source_offset), fenced.at_end(count * 4, source_offset)}) {
        if (count) std::memcpy(source, pixels.data(), count * 4);
        for (size_t dest_offset = 0; dest_offset < 4; ++dest_offset) {
          check_row(GetParam(), source, pixels, dest_offset, 0xA5);
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

// A whole framebuffer row, twice with complementary fills so that no guard byte can pass by
// happening to hold what the converter would have written.
TEST_P(ConverterTest, ScreenRowLeavesPitchUntouched) {
  std::mt19937 random(99);
  std::vector<uint32_t> pixels(640);
  for (uint32_t &p : pixels)
    p = static_cast<uint32_t>(random()) & 0x00FFFFFF;
  for (uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}}) {
    check_row(GetParam(), reinterpret_cast<const uint8_t *>(pixels.data()), pixels, 0, fill);
  }
}

// Count 0 neither reads nor writes: a null source is never touched.
TEST_P(ConverterTest, ZeroCountTouchesNothing) {
  uint8_t row[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  GetParam().convert(nullptr, row, 0);
  EXPECT_EQ(row[0], 1);
  EXPECT_EQ(row[7], 8);
}

// The scene computes with the x87 unit right after a frame is converted; a converter that left
// the MMX state behind would turn that arithmetic into NaNs.
TEST_P(ConverterTest, FloatingPointUsableAfterwards) {
  std::vector<uint32_t> pixels(640, 0x00808080);
  Bytes row(640 * 4);
  GetParam().convert(pixels.data(), row.data(), 640);
  volatile long double x = 1.5L;
  EXPECT_EQ(x * x + 0.75L, 3.0L);
}

INSTANTIATE_TEST_SUITE_P(Paths, ConverterTest, testing::ValuesIn(variants()),
                         [](const testing::TestParamInfo<Variant> &info) {
                           return info.param.name;
                         });

struct FixedCase {
  const char *layout;
  uint32_t pixel;
  Bytes bytes;
};

const FixedCase kFixedCases[] = {
    {"rgb32", 0x00123456, {0x56, 0x34, 0x12, 0x00}},
    {"bgr32", 0x00123456, {0x12, 0x34, 0x56, 0x00}},
    {"rgb24", 0x00123456, {0x56, 0x34, 0x12}},
    {"bgr24", 0x00123456, {0x12, 0x34, 0x56}},
    {"rgb565", 0x00123456, {0xAA, 0x11}},
    {"bgr565", 0x00123456, {0xA2, 0x51}},
    {"rgb555", 0x00123456, {0xCA, 0x08}},
    {"bgr555", 0x00123456, {0xC2, 0x28}},
    {"rgb565", 0x00FFFFFF, {0xFF, 0xFF}},
    {"bgr565", 0x00FFFFFF, {0xFF, 0xFF}},
    {"rgb555", 0x00FFFFFF, {0xFF, 0x7F}},
    {"bgr555", 0x00FFFFFF, {0xFF, 0x7F}},
    {"rgb565", 0x00808080, {0x10, 0x84}},
    {"bgr565", 0x00808080, {0x10, 0x84}},
    {"rgb555", 0x00808080, {0x10, 0x42}},
    {"bgr555", 0x00808080, {0x10, 0x42}},
    {"rgb32", 0xFF0000FF, {0xFF, 0x00, 0x00, 0xFF}},
    {"bgr32", 0xFF0000FF, {0x00, 0x00, 0xFF, 0x00}},
    {"rgb24", 0xFF0000FF, {0xFF, 0x00, 0x00}},
    {"bgr24", 0xFF0000FF, {0x00, 0x00, 0xFF}},
    {"rgb565", 0xFF0000FF, {0x1F, 0x00}},
    {"bgr565", 0xFF0000FF, {0x00, 0xF8}},
    {"rgb555", 0xFF0000FF, {0x1F, 0x00}},
    {"bgr555", 0xFF0000FF, {0x00, 0x7C}},
};

// The fixed pixels, alone (the tail) and repeated over a row of several blocks (the block
// path), give the listed bytes at every position, on every path.
TEST(ConverterFixed, KnownPixels) {
  for (const Variant &v : variants()) {
    for (const FixedCase &c : kFixedCases) {
      if (std::strcmp(c.layout, v.layout->name) != 0) continue;
      const size_t bytes = v.layout->bytes;
      for (uint32_t count : {1u, 67u}) {
        std::vector<uint32_t> pixels(count, c.pixel);
        Bytes row(count * bytes);
        v.convert(pixels.data(), row.data(), count);
        for (uint32_t i = 0; i < count; ++i) {
          ASSERT_EQ(Bytes(row.begin() + i * bytes, row.begin() + (i + 1) * bytes), c.bytes)
              << v.name << " pixel " << std::hex << c.pixel << std::dec << " at " << i;
        }
      }
    }
  }
}

// Byte counts that are not whole pixels, from and to any alignment.
TEST(BlockCopy, CopiesExactlyTheBytesAskedFor) {
  std::vector<uint8_t> source(300);
  for (size_t i = 0; i < source.size(); ++i)
    source[i] = static_cast<uint8_t>(i * 7 + 1);
  for (size_t count : {0, 1, 15, 63, 64, 65, 127, 128, 129, 200, 290}) {
    for (size_t offset = 0; offset < 8; ++offset) {
      Bytes destination(count + 16, 0xEE);
      block_copy(destination.data() + offset % 4, source.data() + offset, count);
      Bytes expected(offset % 4, 0xEE);
      expected.insert(expected.end(), source.begin() + offset, source.begin() + offset + count);
      expected.resize(destination.size(), 0xEE);
      ASSERT_EQ(destination, expected) << "count " << count << " offset " << offset;
    }
  }
}

}  // namespace
