#include "present/convert.h"

namespace {

struct FormatRow {
  PixelFormat format;
  RowConverter converter;
};

// Rows in the order they are tried. Only exact matches count: a near miss (15 bits, a missing
// or swapped mask) is a format we cannot write, and the presenter must refuse to open.
constexpr FormatRow kFormats[] = {
    {{32, 0x00FF0000, 0x0000FF00, 0x000000FF}, convert_rgb32},
    {{32, 0x000000FF, 0x0000FF00, 0x00FF0000}, convert_bgr32},
    {{24, 0x00FF0000, 0x0000FF00, 0x000000FF}, convert_rgb24},
    {{24, 0x000000FF, 0x0000FF00, 0x00FF0000}, convert_bgr24},
    {{16, 0xF800, 0x07E0, 0x001F}, convert_rgb565},
    {{16, 0x001F, 0x07E0, 0xF800}, convert_bgr565},
    {{16, 0x7C00, 0x03E0, 0x001F}, convert_rgb555},
    {{16, 0x001F, 0x03E0, 0x7C00}, convert_bgr555},
};

}  // namespace

RowConverter converter_select(PixelFormat format) {
  for (const FormatRow &row : kFormats) {
    if (row.format.bit_count == format.bit_count && row.format.red_mask == format.red_mask &&
        row.format.green_mask == format.green_mask && row.format.blue_mask == format.blue_mask) {
      return row.converter;
    }
  }
  return nullptr;
}
