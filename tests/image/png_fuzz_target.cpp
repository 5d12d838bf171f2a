// The loader's fuzz target, in libFuzzer's form: any bytes as a PNG file, into a buffer fenced on
// both sides. Whatever the bytes, the loader returns one of its statuses, writes nothing outside
// the image's pixels and leaves every pixel's top byte clear.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "image/image.h"

namespace {

constexpr size_t kGuard = 16;
constexpr uint32_t kFence = 0xFE11CE5Au;
// Larger images are refused for capacity, as a caller with a small buffer would see them.
constexpr size_t kMaxPixels = size_t{1} << 18;

void require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  int32_t width = 0, height = 0;
  const int32_t sized = image_png_size_memory(data, size, &width, &height);
  size_t pixels = 1;
  if (sized == IMAGE_OK) {
    require(width >= 1 && height >= 1 && width <= IMAGE_MAX_SIDE && height <= IMAGE_MAX_SIDE);
    const size_t wanted = static_cast<size_t>(width) * static_cast<size_t>(height);
    pixels = wanted <= kMaxPixels ? wanted : 64;
  }
  std::vector<uint32_t> buffer(pixels + 2 * kGuard, kFence);
  int32_t w = 0, h = 0;
  const int32_t status = image_load_png_memory(data, size, buffer.data() + kGuard, pixels, &w, &h);
  require(status >= IMAGE_OK && status <= IMAGE_ERROR_DATA);
  require(sized == IMAGE_OK || status == sized);
  for (size_t i = 0; i < kGuard; ++i)
    require(buffer[i] == kFence && buffer[kGuard + pixels + i] == kFence);
  if (status == IMAGE_OK) {
    require(w == width && h == height);
    for (size_t i = 0; i < pixels; ++i)
      require(buffer[kGuard + i] >> 24 == 0);
  }
  return 0;
}
