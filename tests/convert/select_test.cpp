/*
 * Checks that converter_select maps a pixel format to its row converter only when the bit count
 * and all three colour masks match exactly. One table of formats drives both tests: the
 * parameterised one compares each row's result with the expected function pointer, and the
 * exhaustive one flips bits in the leading rows, so it depends on the table's order.
 */
#include <gtest/gtest.h>

#include "present/convert.h"

namespace {

struct SelectCase {
  const char *name;
  PixelFormat format;
  // Null where no converter may be chosen.
  RowConverter expected;
};

// The eight supported formats must stay first, since EveryOneBitChangeSelectsNothing takes rows 0
// to 7 as its starting points.
const SelectCase kSelectCases[] = {
    {"rgb32", {32, 0x00FF0000, 0x0000FF00, 0x000000FF}, convert_rgb32},
    {"bgr32", {32, 0x000000FF, 0x0000FF00, 0x00FF0000}, convert_bgr32},
    {"rgb24", {24, 0x00FF0000, 0x0000FF00, 0x000000FF}, convert_rgb24},
    {"bgr24", {24, 0x000000FF, 0x0000FF00, 0x00FF0000}, convert_bgr24},
    {"rgb565", {16, 0xF800, 0x07E0, 0x001F}, convert_rgb565},
    {"bgr565", {16, 0x001F, 0x07E0, 0xF800}, convert_bgr565},
    {"rgb555", {16, 0x7C00, 0x03E0, 0x001F}, convert_rgb555},
    {"bgr555", {16, 0x001F, 0x03E0, 0x7C00}, convert_bgr555},
    // Near misses.
    {"fifteen bits", {15, 0x7C00, 0x03E0, 0x001F}, nullptr},
    {"fifteen bits, blue high", {15, 0x001F, 0x03E0, 0x7C00}, nullptr},
    {"eight bits", {8, 0, 0, 0}, nullptr},
    {"nothing", {0, 0, 0, 0}, nullptr},
    {"no blue mask", {24, 0x00FF0000, 0x0000FF00, 0}, nullptr},
    {"no blue mask 565", {16, 0xF800, 0x07E0, 0}, nullptr},
    {"red and green swapped", {32, 0x0000FF00, 0x00FF0000, 0x000000FF}, nullptr},
    {"565 green with 555 blue", {16, 0x001F, 0x07E0, 0x7C00}, nullptr},
    {"555 green with 565 blue", {16, 0x001F, 0x03E0, 0xF800}, nullptr},
    {"555 masks at 32 bits", {32, 0x7C00, 0x03E0, 0x001F}, nullptr},
    {"32-bit masks at 16 bits", {16, 0x00FF0000, 0x0000FF00, 0x000000FF}, nullptr},
    {"alpha folded into red", {32, 0xFFFF0000, 0x0000FF00, 0x000000FF}, nullptr},
    {"48 bits", {48, 0x00FF0000, 0x0000FF00, 0x000000FF}, nullptr},
};

// GoogleTest finds this overload by argument-dependent lookup and shows the name in failures
// instead of raw bytes.
void PrintTo(const SelectCase &c, std::ostream *os) {
  *os << c.name;
}

class SelectTest : public testing::TestWithParam<SelectCase> {};

TEST_P(SelectTest, PicksExactlyMatchingFormat) {
  EXPECT_EQ(converter_select(GetParam().format), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, SelectTest, testing::ValuesIn(kSelectCases),
                         [](const testing::TestParamInfo<SelectCase> &info) {
                           std::string name;
                           for (const char *c = info.param.name; *c; ++c) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // names must be unique: "no blue mask 565" becomes no_blue_mask_565.
                             // The cast matters because isalnum is undefined for negative char
                             // values.
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return name;
                         });

// Any single changed bit in any field of a supported format is a format we cannot write.
TEST(Select, EveryOneBitChangeSelectsNothing) {
  for (int row = 0; row < 8; ++row) {
    const PixelFormat good = kSelectCases[row].format;
    for (int field = 0; field < 4; ++field) {
      for (int bit = 0; bit < 32; ++bit) {
        // A fresh copy for each flip, so that changes never accumulate. For rgb565, flipping bit
        // 10 of the green mask turns 0x07E0 into 0x03E0, the 555 green, which must not match
        // beside 565 red and blue.
        PixelFormat f = good;
        uint32_t *fields[] = {&f.bit_count, &f.red_mask, &f.green_mask, &f.blue_mask};
        *fields[field] ^= 1u << bit;
        EXPECT_EQ(converter_select(f), nullptr)
            << kSelectCases[row].name << " field " << field << " bit " << bit;
      }
    }
  }
}

// The record holds the bit count and three colour masks and nothing else: a surface's alpha
// mask never reaches the selection.
static_assert(sizeof(PixelFormat) == 4 * sizeof(uint32_t));

}  // namespace
