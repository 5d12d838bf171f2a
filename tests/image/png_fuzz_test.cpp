// A bounded fuzzing run of the loader's target (png_fuzz_target.cpp) without libFuzzer: good
// files of every format mutated by a fixed-seed generator, some with their chunks' CRCs made
// right again so that the mutations reach the inflater and the rows behind the checks. Under
// the sanitize preset, any stray access or undefined arithmetic ends the run.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "png_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

using namespace png_builder;

// Under an emulator a tenth of them (tests/CMakeLists.txt says why).
#if defined(TW_TESTS_EMULATED)
constexpr int kInputs = 20000;
#else
constexpr int kInputs = 200000;
#endif

std::vector<Bytes> seeds() {
  std::vector<Bytes> all;
  const struct {
    uint8_t colour, depth;
  } formats[] = {{0, 1}, {0, 4}, {0, 16}, {2, 8}, {2, 16}, {3, 2}, {3, 8}, {4, 8}, {6, 8}, {6, 16}};
  int n = 0;
  for (const auto &f : formats) {
    for (bool interlaced : {false, true}) {
      const Format format{uint32_t(5 + n % 7), uint32_t(3 + n % 5), f.depth, f.colour, interlaced};
      const Bytes raw = rows(
          format,
          [&](uint32_t x, uint32_t y, int c) {
            return ((x * 7 + y * 3 + uint32_t(c)) * 2654435761u >> 9) & ((1u << f.depth) - 1);
          },
          [](uint32_t row) { return int(row % 5); });
      std::vector<std::pair<std::string, Bytes>> extra;
      if (f.colour == 3) extra.push_back({"PLTE", Bytes(3u << f.depth, 0x55)});
      if (f.colour == 3) extra.push_back({"tRNS", Bytes{0, 128}});
      if (f.colour == 2) extra.push_back({"tRNS", Bytes{0, 1, 0, 2, 0, 3}});
      const Blocks blocks = static_cast<Blocks>(n % 4);
      all.push_back(file(format, zlib(raw, blocks, 50), extra, 1 + n % 40));
      ++n;
    }
  }
  return all;
}

// Every chunk's CRC made to match its bytes, as far as the chunks can be followed.
void fix_crcs(Bytes &png) {
  size_t at = 8;
  while (at + 12 <= png.size()) {
    const uint32_t length = (uint32_t{png[at]} << 24) | (uint32_t{png[at + 1]} << 16) |
                            (uint32_t{png[at + 2]} << 8) | png[at + 3];
    if (length > png.size() - at - 12) return;
    const uint32_t crc = crc32(png.data() + at + 4, length + 4);
    for (int i = 0; i < 4; ++i)
      png[at + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    at += 12 + length;
  }
}

Bytes mutate(Bytes png, std::mt19937 &random) {
  const int edits = 1 + static_cast<int>(random() % 4);
  for (int e = 0; e < edits && !png.empty(); ++e) {
    const size_t at = random() % png.size();
    switch (random() % 6) {
      case 0:
        png[at] ^= static_cast<uint8_t>(1u << (random() % 8));
        break;
      case 1:
        png[at] = static_cast<uint8_t>(random());
        break;
      case 2:
        png.resize(at);
        break;
      case 3:
        png.insert(png.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(random()));
        break;
      case 4:
        png.erase(png.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      default: {
        const uint8_t extremes[] = {0x00, 0xFF, 0x7F, 0x80};
        png[at] = extremes[random() % 4];
      }
    }
  }
  if (random() % 4 != 0) fix_crcs(png);
  return png;
}

TEST(PngFuzz, BoundedRunOverMutatedFiles) {
  const std::vector<Bytes> all = seeds();
  for (const Bytes &seed : all)
    LLVMFuzzerTestOneInput(seed.data(), seed.size());
  std::mt19937 random(20270102);
  for (int i = 0; i < kInputs; ++i) {
    const Bytes input = mutate(all[random() % all.size()], random);
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  // Random bytes behind a signature and a valid header, for the chunk walk itself.
  for (int i = 0; i < 2000; ++i) {
    Bytes input = signature();
    chunk(input, "IHDR", ihdr(1 + random() % 9, 1 + random() % 9, 8, 6, random() % 2));
    const size_t length = random() % 200;
    for (size_t k = 0; k < length; ++k)
      input.push_back(static_cast<uint8_t>(random()));
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
}

}  // namespace
