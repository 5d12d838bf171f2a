// Bad files, each made from a good one with one fault, and the status each must give; and every
// prefix of a good file, which must be reported as cut short.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "image/image.h"
#include "png_builder.h"

namespace {

using namespace png_builder;

// Builds PNG files in memory, decodes them with image_load_png_memory and compares the status
// returned with the one expected. The table kBadFiles pairs a name and a status with a lambda that
// makes the bytes. Damage is done at several levels: in finished bytes through flipped, in the
// sequence of chunks, in the IHDR fields through with_header, or in the compressed data through
// stream and with_stream. At the lower levels the chunks are built around the damage, so that the
// decoder gets as far as the fault. Two further tests load good files and cut them at each length.
const Format kRgb{2, 2, 8, 2, false};

// Two rows, each a filter byte (1, Sub) and two pixels of three samples: 14 bytes. The largest
// sample is 60 + 20 + 2 = 82, well within 8 bits.
Bytes rgb_rows() {
  return rows(
      kRgb, [](uint32_t x, uint32_t y, int c) { return x * 60 + y * 20 + uint32_t(c); },
      [](uint32_t) { return 1; });
}

// The offsets used with flipped rely on this layout: 8 bytes of signature, 25 of IHDR, IDAT from
// byte 33, and 12 of IEND at the end. A chunk added here would move them.
Bytes good() {
  return file(kRgb, zlib(rgb_rows(), Blocks::Dynamic));
}

int32_t load(const Bytes &png) {
  std::vector<uint32_t> pixels(64);
  int32_t width = 0, height = 0;
  return image_load_png_memory(png.data(), png.size(), pixels.data(), pixels.size(), &width,
                               &height);
}

// A zlib header and the given deflate bits, then an Adler-32 of nothing: each fault is met
// before the check is.
Bytes stream(const std::function<void(BitWriter &)> &bits) {
  BitWriter out;
  // 0x78 is deflate with a 32 KiB window, and 0x789C = 30876 = 31 * 996, so the header passes its
  // check and decoding goes on to the bits.
  out.put(0x78, 8);
  out.put(0x9C, 8);
  bits(out);
  // The Adler-32 starts on a byte boundary, however many bits were put before it.
  out.align();
  Bytes bytes = out.bytes;
  put_u32(bytes, 1);
  return bytes;
}

// A dynamic block's header whose code-length code gives `meta` (symbol, length) pairs, in the
// block's own order.
void dynamic_header(BitWriter &out, uint32_t hlit, uint32_t hdist,
                    const std::vector<std::pair<int, int>> &meta) {
  static const int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  // Symbols not named in meta keep length 0, which marks them unused.
  int lengths[19] = {};
  for (const auto &[symbol, length] : meta)
    lengths[symbol] = length;
  out.put(1, 1);
  out.put(2, 2);
  // Both counts are the raw fields: 257 + hlit literal/length codes and 1 + hdist distance codes.
  // With both 0 the block must go on to give 257 + 1 = 258 lengths.
  out.put(hlit, 5);
  out.put(hdist, 5);
  // The field means 4 + 15 = 19 code lengths, so the loop below has to write one for each entry of
  // kOrder.
  out.put(15, 4);
  for (int symbol : kOrder)
    out.put(static_cast<uint32_t>(lengths[symbol]), 3);
}

// One RGB pixel of 8 bits, so the stream must decompress to exactly 4 bytes: a filter byte and
// three samples.
Bytes with_stream(const Bytes &zlib_stream) {
  return file({1, 1, 8, 2, false}, zlib_stream);
}

Bytes with_header(const Bytes &header_data) {
  Bytes out = signature();
  chunk(out, "IHDR", header_data);
  chunk(out, "IDAT", zlib(Bytes(4, 0), Blocks::Stored));
  chunk(out, "IEND", {});
  return out;
}

// The good file with byte `at` (counted from the end where negative) changed by XOR.
Bytes flipped(long at, uint8_t mask) {
  Bytes png = good();
  png[at < 0 ? png.size() + static_cast<size_t>(at) : static_cast<size_t>(at)] ^= mask;
  return png;
}

struct BadFile {
  const char *name;
  // Called when the test runs, so the table holds no file bytes itself.
  std::function<Bytes()> make;
  int32_t status;
};

// Two entries of three bytes, so index 2 is the first past the end.
const Bytes kPalette{10, 20, 30, 40, 50, 60};

// Byte 29 is the first of IHDR's CRC: 8 of signature, 8 of length and type, 13 of data. Byte -13
// is the last of IDAT's CRC, just before the 12 bytes of IEND.
const BadFile kBadFiles[] = {
    {"Empty", [] { return Bytes{}; }, IMAGE_ERROR_NOT_PNG},
    {"NotASignature", [] { return flipped(1, 0x20); }, IMAGE_ERROR_NOT_PNG},
    {"HeaderCrc", [] { return flipped(29, 1); }, IMAGE_ERROR_CRC},
    {"DataCrc", [] { return flipped(-13, 1); }, IMAGE_ERROR_CRC},
    {"EndCrc", [] { return flipped(-1, 1); }, IMAGE_ERROR_CRC},
    {"AncillaryCrc",
     [] {
       Bytes png = file(kRgb, zlib(rgb_rows(), Blocks::Fixed), {{"tEXt", {'k', 0, 'v'}}});
       png[33 + 8 + 3 + 1] ^= 1;  // the tEXt chunk's CRC
       return png;
     },
     IMAGE_ERROR_CRC},
    {"ChunkLongerThanPngAllows",
     [] {
       Bytes png = good();
       // The top byte of a big-endian length: 0x80 makes it at least 2^31, where PNG allows 2^31 -
       // 1.
       png[33] = 0x80;  // IDAT's length
       return png;
     },
     IMAGE_ERROR_CHUNK},
    {"ChunkTypeNotLetters",
     [] {
       Bytes png = good();
       Bytes bad(png.begin(), png.begin() + 33);
       chunk(bad, "tE1t", {});
       bad.insert(bad.end(), png.begin() + 33, png.end());
       return bad;
     },
     IMAGE_ERROR_CHUNK},
    {"WidthZero", [] { return with_header(ihdr(0, 1, 8, 2)); }, IMAGE_ERROR_HEADER},
    {"WidthPastPng", [] { return with_header(ihdr(0x80000000u, 1, 8, 2)); }, IMAGE_ERROR_HEADER},
    {"WiderThanTheLimit", [] { return with_header(ihdr(IMAGE_MAX_SIDE + 1, 1, 8, 2)); },
     IMAGE_ERROR_TOO_LARGE},
    {"TallerThanTheLimit", [] { return with_header(ihdr(1, 0x7FFFFFFF, 8, 2)); },
     IMAGE_ERROR_TOO_LARGE},
    {"DepthThree", [] { return with_header(ihdr(1, 1, 3, 0)); }, IMAGE_ERROR_HEADER},
    {"RgbOfFourBits", [] { return with_header(ihdr(1, 1, 4, 2)); }, IMAGE_ERROR_HEADER},
    {"PaletteOf16Bits", [] { return with_header(ihdr(1, 1, 16, 3)); }, IMAGE_ERROR_HEADER},
    {"ColourTypeFive", [] { return with_header(ihdr(1, 1, 8, 5)); }, IMAGE_ERROR_HEADER},
    {"CompressionOne",
     [] {
       Bytes h = ihdr(1, 1, 8, 2);
       // Byte 10 is the compression method, after width (4 bytes), height (4), depth and colour
       // type.
       h[10] = 1;
       return with_header(h);
     },
     IMAGE_ERROR_HEADER},
    {"InterlaceTwo", [] { return with_header(ihdr(1, 1, 8, 2, 2)); }, IMAGE_ERROR_HEADER},
    {"HeaderNotFirst",
     [] {
       Bytes out = signature();
       chunk(out, "tEXt", {'k', 0});
       chunk(out, "IHDR", ihdr(1, 1, 8, 2));
       return out;
     },
     IMAGE_ERROR_HEADER},
    {"HeaderTooShort",
     [] {
       Bytes h = ihdr(1, 1, 8, 2);
       h.pop_back();
       return with_header(h);
     },
     IMAGE_ERROR_HEADER},
    {"UnknownCriticalChunk",
     [] {
       // A capital first letter marks a chunk as critical, so a reader that does not know it may
       // not skip it as it would tEXt.
       return file(kRgb, zlib(rgb_rows(), Blocks::Fixed), {{"ABCD", {}}});
     },
     IMAGE_ERROR_CHUNK},
    {"DataSplitByAnotherChunk",
     [] {
       const Bytes z = zlib(rgb_rows(), Blocks::Stored);
       Bytes out = signature();
       chunk(out, "IHDR", ihdr(2, 2, 8, 2));
       // The zlib stream is unfinished when tEXt arrives, hence a data error; in the next case but
       // one step on, the stream is complete and the late IDAT is a chunk error.
       chunk(out, "IDAT", Bytes(z.begin(), z.begin() + 5));
       chunk(out, "tEXt", {'k', 0});
       chunk(out, "IDAT", Bytes(z.begin() + 5, z.end()));
       chunk(out, "IEND", {});
       return out;
     },
     IMAGE_ERROR_DATA},
    {"SecondDataAfterTheImage",
     [] {
       Bytes out = signature();
       chunk(out, "IHDR", ihdr(2, 2, 8, 2));
       chunk(out, "IDAT", zlib(rgb_rows(), Blocks::Stored));
       chunk(out, "tEXt", {'k', 0});
       chunk(out, "IDAT", {});
       chunk(out, "IEND", {});
       return out;
     },
     IMAGE_ERROR_CHUNK},
    {"NoImageData",
     [] {
       Bytes out = signature();
       chunk(out, "IHDR", ihdr(2, 2, 8, 2));
       chunk(out, "IEND", {});
       return out;
     },
     IMAGE_ERROR_CHUNK},
    {"BadZlibCheck",
     [] {
       // 0x789D = 30877 leaves 1 when divided by 31. The rest is a stored block of 4 bytes.
       return with_stream({0x78, 0x9D, 1, 4, 0, 0xFB, 0xFF, 0, 0, 0, 0});
     },
     IMAGE_ERROR_ZLIB},
    {"ZlibNotDeflate",
     [] {
       return with_stream({0x79, 0x9D - 0x1F + 0x12, 0, 0, 0, 0});
     },
     IMAGE_ERROR_ZLIB},
    {"ZlibWindowTooLarge",
     [] {
       // The high 4 bits, 8, ask for a 64 KiB window where 7 (32 KiB) is the most. 0x8898 = 31 *
       // 1128, so the check itself holds.
       return with_stream({0x88, 0x98, 0, 0, 0, 0});
     },
     IMAGE_ERROR_ZLIB},
    {"ZlibPresetDictionary",
     [] {
       // Bit 5 of 0xBB asks for a preset dictionary; 0x78BB = 31 * 997, so the check itself holds.
       return with_stream({0x78, 0xBB, 0, 0, 0, 0});
     },
     IMAGE_ERROR_ZLIB},
    {"BadAdler",
     [] {
       Bytes z = zlib(Bytes{0, 1, 2, 3}, Blocks::Fixed);
       z.back() ^= 1;
       return with_stream(z);
     },
     IMAGE_ERROR_ZLIB},
    {"BlockTypeThree",
     [] {
       return with_stream(stream([](BitWriter &out) {
         out.put(1, 1);
         out.put(3, 2);
       }));
     },
     IMAGE_ERROR_DEFLATE},
    {"StoredLengthNotComplemented",
     [] {
       return with_stream(stream([](BitWriter &out) {
         out.put(1, 1);
         out.put(0, 2);
         out.align();
         out.put(4, 16);
         // The second field must be the complement of the first, 0xFFFB for a length of 4.
         out.put(4, 16);
       }));
     },
     IMAGE_ERROR_DEFLATE},
    {"CodeLengthCodeOversubscribed",
     [] {
       return with_stream(stream([](BitWriter &out) {
         std::vector<std::pair<int, int>> all;
         // Only two codes of length 1 can exist, and this asks for 19.
         for (int s = 0; s < 19; ++s)
           all.push_back({s, 1});
         dynamic_header(out, 0, 0, all);
       }));
     },
     IMAGE_ERROR_DEFLATE},
    {"LiteralCodeOversubscribed",
     [] {
       return with_stream(stream([](BitWriter &out) {
         dynamic_header(out, 0, 0, {{1, 1}, {18, 1}});  // 1: code 0; 18: code 1
         for (int i = 0; i < 258; ++i)
           out.code(0, 1);  // every length 1
       }));
     },
     IMAGE_ERROR_DEFLATE},
    {"TooManyLiteralCodes",
     [] {
       // 257 + 30 = 287 codes, one more than the 286 allowed.
       return with_stream(stream([](BitWriter &out) { dynamic_header(out, 30, 0, {{1, 1}}); }));
     },
     IMAGE_ERROR_DEFLATE},
    {"RepeatWithNothingBefore",
     [] {
       return with_stream(stream([](BitWriter &out) {
         dynamic_header(out, 0, 0, {{1, 1}, {16, 1}});  // 1: code 0; 16: code 1
         // Symbol 16 repeats the previous length, and here it is the first symbol.
         out.code(1, 1);
         out.put(0, 2);
       }));
     },
     IMAGE_ERROR_DEFLATE},
    {"RepeatPastTheLengths",
     [] {
       return with_stream(stream([](BitWriter &out) {
         dynamic_header(out, 0, 0, {{1, 1}, {18, 1}});
         out.code(0, 1);
         out.code(0, 1);
         // The first run ends at 2 + 138 = 140; the second would end at 278.
         for (int i = 0; i < 2; ++i) {
           out.code(1, 1);
           out.put(127, 7);  // 138 zeros, twice: past the 258 lengths
         }
       }));
     },
     IMAGE_ERROR_DEFLATE},
    {"NoEndOfBlockCode",
     [] {
       return with_stream(stream([](BitWriter &out) {
         dynamic_header(out, 0, 0, {{1, 1}, {18, 1}});
         // Literals 0 and 1 of length 1 form a complete code, leaving the unused symbol 256 as the
         // fault.
         out.code(0, 1);
         out.code(0, 1);
         out.code(1, 1);
         out.put(127, 7);
         out.code(1, 1);
         out.put(107, 7);  // 2 + 138 + 118 = 258, the end-of-block code among the zeros
       }));
     },
     IMAGE_ERROR_DEFLATE},
    {"FixedLengthSymbol286",
     [] {
       return with_stream(stream([](BitWriter &out) {
         out.put(1, 1);
         out.put(1, 2);
         // Fixed codes 0xC0 to 0xC7 are symbols 280 to 287, so 0xC6 is 286, which has no length.
         out.code(0xC6, 8);
       }));
     },
     IMAGE_ERROR_DEFLATE},
    {"FixedDistanceSymbol30",
     [] {
       return with_stream(stream([](BitWriter &out) {
         out.put(1, 1);
         out.put(1, 2);
         out.code(0x30 + 'a', 8);
         out.code(1, 7);  // length 3
         // Five bits can hold 30 and 31, but distance symbols end at 29.
         out.code(30, 5);
       }));
     },
     IMAGE_ERROR_DEFLATE},
    {"DistanceTooFarBack",
     [] {
       return with_stream(stream([](BitWriter &out) {
         out.put(1, 1);
         out.put(1, 2);
         out.code(0x30 + 'a', 8);
         out.code(1, 7);  // length 3
         out.code(1, 5);  // distance 2, with one byte written
       }));
     },
     IMAGE_ERROR_DISTANCE},
    {"DataTooShort",
     [] {
       return with_stream(zlib(Bytes{0, 1, 2}, Blocks::Stored));
     },
     IMAGE_ERROR_DATA},
    {"DataTooLong",
     [] {
       return with_stream(zlib(Bytes{0, 1, 2, 3, 4}, Blocks::Dynamic));
     },
     IMAGE_ERROR_DATA},
    {"StreamEndsWithTheChunks",
     [] {
       Bytes z = zlib(rgb_rows(), Blocks::Stored);
       // Takes off the four check bytes and two more. The chunks are built afterwards and are
       // whole, so this is a data error and not a truncated file.
       z.resize(z.size() - 6);
       return file(kRgb, z);
     },
     IMAGE_ERROR_DATA},
    {"FilterFive",
     [] {
       // Filter types run from 0 to 4.
       return with_stream(zlib(Bytes{5, 1, 2, 3}, Blocks::Fixed));
     },
     IMAGE_ERROR_DATA},
    {"PaletteMissing",
     [] {
       return file({1, 1, 8, 3, false}, zlib(Bytes{0, 0}, Blocks::Fixed));
     },
     IMAGE_ERROR_PALETTE},
    {"PaletteIndexPastItsEnd",
     [] {
       return file({1, 1, 8, 3, false}, zlib(Bytes{0, 2}, Blocks::Fixed), {{"PLTE", kPalette}});
     },
     IMAGE_ERROR_PALETTE},
    {"PaletteLongerThanTheDepth",
     [] {
       // Three entries, where 1-bit indices can reach only two.
       return file({1, 1, 1, 3, false}, zlib(Bytes{0, 0}, Blocks::Fixed), {{"PLTE", Bytes(9, 1)}});
     },
     IMAGE_ERROR_PALETTE},
    {"PaletteNotOfTriples",
     [] {
       return file({1, 1, 8, 3, false}, zlib(Bytes{0, 0}, Blocks::Fixed), {{"PLTE", Bytes(4, 1)}});
     },
     IMAGE_ERROR_PALETTE},
    {"PaletteInAGreyImage",
     [] {
       return file({1, 1, 8, 0, false}, zlib(Bytes{0, 0}, Blocks::Fixed), {{"PLTE", kPalette}});
     },
     IMAGE_ERROR_PALETTE},
    {"TransparencyPastThePalette",
     [] {
       // Three alpha values for a palette of two entries.
       return file({1, 1, 8, 3, false}, zlib(Bytes{0, 0}, Blocks::Fixed),
                   {{"PLTE", kPalette}, {"tRNS", {1, 2, 3}}});
     },
     IMAGE_ERROR_PALETTE},
    {"TransparencyOfAlphaImage",
     [] {
       return file({1, 1, 8, 6, false}, zlib(Bytes(5, 0), Blocks::Fixed), {{"tRNS", {0, 0}}});
     },
     IMAGE_ERROR_PALETTE},
    {"PaletteAfterTheData",
     [] {
       Bytes out = signature();
       chunk(out, "IHDR", ihdr(2, 2, 8, 2));
       chunk(out, "IDAT", zlib(rgb_rows(), Blocks::Stored));
       // The palette itself is well formed and allowed in an RGB image; its place after IDAT is
       // the fault.
       chunk(out, "PLTE", kPalette);
       chunk(out, "IEND", {});
       return out;
     },
     IMAGE_ERROR_CHUNK},
    {"EndNotEmpty",
     [] {
       Bytes out = signature();
       chunk(out, "IHDR", ihdr(2, 2, 8, 2));
       chunk(out, "IDAT", zlib(rgb_rows(), Blocks::Stored));
       chunk(out, "IEND", {0});
       return out;
     },
     IMAGE_ERROR_CHUNK},
};

class BadFiles : public testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, GiveTheirStatus) {
  const Bytes png = GetParam().make();
  // The second load runs only when the comparison fails, to put the status into words.
  EXPECT_EQ(load(png), GetParam().status) << image_error_text(load(png));
}

INSTANTIATE_TEST_SUITE_P(Table, BadFiles, testing::ValuesIn(kBadFiles),
                         [](const testing::TestParamInfo<BadFile> &info) {
                           // GoogleTest needs these names unique and made of letters, digits and
                           // underscores.
                           return std::string(info.param.name);
                         });

// The parameterised suite is registered as Table/BadFiles, so these plain tests can share the
// name. The second file shows that a sound tEXt chunk is accepted, so the table's tEXt cases fail
// for their own fault.
TEST(BadFiles, TheGoodFileTheyComeFromLoads) {
  EXPECT_EQ(load(good()), IMAGE_OK);
  EXPECT_EQ(load(file(kRgb, zlib(rgb_rows(), Blocks::Fixed), {{"tEXt", {'k', 0, 'v'}}})), IMAGE_OK);
}

// Every prefix: too short for the signature, or cut short.
TEST(BadFiles, EveryPrefixIsTruncated) {
  for (Blocks blocks : {Blocks::Stored, Blocks::Dynamic}) {
    const Bytes png = file(kRgb, zlib(rgb_rows(), blocks), {{"tEXt", {'k', 0, 'v'}}});
    // The whole file is left out; the longest prefix lacks only the last byte of IEND's CRC.
    for (size_t length = 0; length < png.size(); ++length) {
      const Bytes prefix(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(length));
      // From 8 bytes on the signature is complete, so the file counts as a PNG that was cut.
      EXPECT_EQ(load(prefix), length < 8 ? IMAGE_ERROR_NOT_PNG : IMAGE_ERROR_TRUNCATED)
          << "the first " << length << " of " << png.size() << " bytes";
    }
  }
}

}  // namespace
