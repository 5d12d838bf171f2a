// The PNG decoder: chunks walked as they are read, the image data inflated straight into rows
// that are unfiltered and turned into pixels one at a time, so that nothing but a row pair, the
// inflater's window and a read buffer is ever held, whatever the file's size.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "image/crc32.h"
#include "image/image.h"
#include "image/inflate.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kMaxChunk = 0x7FFFFFFFu;
// A row of the widest image at 16 bits a sample, four samples a pixel, after its filter byte.
constexpr size_t kMaxRow = size_t{IMAGE_MAX_SIDE} * 8;

// Adam7's passes: the first column and row, and the steps between them.
struct Pass {
  uint8_t x, y, dx, dy;
};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr Pass kWhole = {0, 0, 1, 1};

// The file's bytes, from memory or through a buffer from a file.
struct Source {
  std::FILE *file;
  const uint8_t *data;
  size_t size, at;
  bool failed;  // a read error, as against the end
  uint8_t buffer[16384];
};

// The chunk being read: what is left of it and the CRC so far.
struct Chunk {
  uint32_t length, left, crc;
  char type[5];
};

struct Decoder {
  Source source;
  Chunk chunk;
  int32_t width, height;
  uint8_t depth, colour, channels;
  bool interlaced;
  uint32_t palette[256];
  uint8_t alpha[256];
  uint32_t palette_size;
  bool has_palette, has_transparency;
  uint16_t key[3];  // the one transparent grey or RGB sample, at the file's depth
  uint32_t *pixels;
  // The rows of the current pass: which pass, its size, the row, the bytes of it so far.
  int32_t pass;
  uint32_t pass_width, pass_height, row;
  size_t row_bytes, filled, stride;
  bool done;
  int32_t idat_status;  // where reading the image data failed in the chunks under it
  uint8_t rows[2][kMaxRow + 1];
  uint8_t *current, *previous;
};

Decoder decoder;

// -1 at the end or on a read error (source.failed tells which).
int32_t source_byte(Source &source) {
  if (source.at < source.size) return source.data[source.at++];
  if (source.file == nullptr) return -1;
  source.size = std::fread(source.buffer, 1, sizeof source.buffer, source.file);
  source.data = source.buffer;
  source.at = 0;
  if (source.size == 0) {
    if (std::ferror(source.file) != 0) source.failed = true;
    return -1;
  }
  return source.data[source.at++];
}

int32_t end_status(const Source &source) {
  return source.failed ? IMAGE_ERROR_READ : IMAGE_ERROR_TRUNCATED;
}

int32_t read_bytes(Source &source, uint8_t *bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const int32_t byte = source_byte(source);
    if (byte < 0) return end_status(source);
    bytes[i] = static_cast<uint8_t>(byte);
  }
  return IMAGE_OK;
}

uint32_t big_endian(const uint8_t *bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
         bytes[3];
}

bool letter(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int32_t chunk_begin(Decoder &d) {
  uint8_t header[8];
  const int32_t status = read_bytes(d.source, header, sizeof header);
  if (status != IMAGE_OK) return status;
  d.chunk.length = d.chunk.left = big_endian(header);
  std::memcpy(d.chunk.type, header + 4, 4);
  d.chunk.type[4] = '\0';
  d.chunk.crc = crc32_add(0xFFFFFFFFu, header + 4, 4);
  if (d.chunk.length > kMaxChunk) return IMAGE_ERROR_CHUNK;
  for (int i = 4; i < 8; ++i) {
    if (!letter(header[i])) return IMAGE_ERROR_CHUNK;
  }
  return IMAGE_OK;
}

int32_t chunk_read(Decoder &d, uint8_t *bytes, size_t count) {
  const int32_t status = read_bytes(d.source, bytes, count);
  if (status != IMAGE_OK) return status;
  d.chunk.crc = crc32_add(d.chunk.crc, bytes, count);
  d.chunk.left -= static_cast<uint32_t>(count);
  return IMAGE_OK;
}

// Reads what is left of the chunk and its CRC.
int32_t chunk_end(Decoder &d) {
  uint8_t bytes[256];
  while (d.chunk.left > 0) {
    const size_t count = d.chunk.left < sizeof bytes ? d.chunk.left : sizeof bytes;
    const int32_t status = chunk_read(d, bytes, count);
    if (status != IMAGE_OK) return status;
  }
  const int32_t status = read_bytes(d.source, bytes, 4);
  if (status != IMAGE_OK) return status;
  return big_endian(bytes) == (d.chunk.crc ^ 0xFFFFFFFFu) ? IMAGE_OK : IMAGE_ERROR_CRC;
}

bool is(const Chunk &chunk, const char *type) {
  return std::memcmp(chunk.type, type, 4) == 0;
}

// The signature and IHDR, checked against every combination PNG defines.
int32_t read_header(Decoder &d) {
  uint8_t signature[8];
  int32_t status = read_bytes(d.source, signature, sizeof signature);
  if (status == IMAGE_ERROR_TRUNCATED ||
      (status == IMAGE_OK && std::memcmp(signature, kSignature, 8) != 0))
    return IMAGE_ERROR_NOT_PNG;
  if (status != IMAGE_OK) return status;
  status = chunk_begin(d);
  if (status != IMAGE_OK) return status;
  if (!is(d.chunk, "IHDR") || d.chunk.length != 13) return IMAGE_ERROR_HEADER;
  uint8_t header[13];
  status = chunk_read(d, header, sizeof header);
  if (status == IMAGE_OK) status = chunk_end(d);
  if (status != IMAGE_OK) return status;
  const uint32_t width = big_endian(header), height = big_endian(header + 4);
  d.depth = header[8];
  d.colour = header[9];
  if (width == 0 || height == 0 || width > kMaxChunk || height > kMaxChunk || header[10] != 0 ||
      header[11] != 0 || header[12] > 1)
    return IMAGE_ERROR_HEADER;
  d.interlaced = header[12] == 1;
  const uint8_t depth = d.depth;
  const bool small = depth == 1 || depth == 2 || depth == 4;
  switch (d.colour) {
    case 0:
      d.channels = 1;
      if (!small && depth != 8 && depth != 16) return IMAGE_ERROR_HEADER;
      break;
    case 3:
      d.channels = 1;
      if (!small && depth != 8) return IMAGE_ERROR_HEADER;
      break;
    case 2:
      d.channels = 3;
      if (depth != 8 && depth != 16) return IMAGE_ERROR_HEADER;
      break;
    case 4:
      d.channels = 2;
      if (depth != 8 && depth != 16) return IMAGE_ERROR_HEADER;
      break;
    case 6:
      d.channels = 4;
      if (depth != 8 && depth != 16) return IMAGE_ERROR_HEADER;
      break;
    default:
      return IMAGE_ERROR_HEADER;
  }
  if (width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE) return IMAGE_ERROR_TOO_LARGE;
  d.width = static_cast<int32_t>(width);
  d.height = static_cast<int32_t>(height);
  return IMAGE_OK;
}

void begin_source(Decoder &d, std::FILE *file, const uint8_t *data, size_t size) {
  d.source.file = file;
  d.source.data = data;
  d.source.size = size;
  d.source.at = 0;
  d.source.failed = false;
}

// Grey levels of fewer bits spread over 0 to 255; 16 bits rounded to 8.
uint32_t to_8_bits(uint32_t sample, uint8_t depth) {
  switch (depth) {
    case 1:
      return sample * 255;
    case 2:
      return sample * 85;
    case 4:
      return sample * 17;
    case 8:
      return sample;
    default:
      return (sample * 255 + 32767) / 65535;
  }
}

// Colour c (at the file's depth) under alpha a, on black.
uint32_t over_black(uint32_t c, uint32_t a, uint8_t depth) {
  if (depth == 16) return to_8_bits(static_cast<uint32_t>((uint64_t{c} * a + 32767) / 65535), 16);
  return (c * a + 127) / 255;
}

uint32_t sample(const uint8_t *row, size_t index, uint8_t depth) {
  if (depth == 8) return row[index];
  if (depth == 16) return (uint32_t{row[2 * index]} << 8) | row[2 * index + 1];
  const size_t bit = index * depth;
  return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
}

uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) {
  return (r << 16) | (g << 8) | b;
}

// The finished row's pixels into the image, at the places its pass gives them.
int32_t store_row(Decoder &d, const uint8_t *row) {
  const Pass pass = d.interlaced ? kAdam7[d.pass] : kWhole;
  const size_t y = pass.y + size_t{d.row} * pass.dy;
  uint32_t *out = d.pixels + y * static_cast<size_t>(d.width) + pass.x;
  const uint8_t depth = d.depth;
  for (uint32_t i = 0; i < d.pass_width; ++i, out += pass.dx) {
    const size_t at = size_t{i} * d.channels;
    uint32_t colour = 0;
    switch (d.colour) {
      case 0: {
        const uint32_t grey = sample(row, at, depth);
        const uint32_t level = to_8_bits(grey, depth);
        colour = d.has_transparency && grey == d.key[0] ? 0 : rgb(level, level, level);
        break;
      }
      case 2: {
        const uint32_t r = sample(row, at, depth), g = sample(row, at + 1, depth),
                       b = sample(row, at + 2, depth);
        const bool key = d.has_transparency && r == d.key[0] && g == d.key[1] && b == d.key[2];
        colour = key ? 0 : rgb(to_8_bits(r, depth), to_8_bits(g, depth), to_8_bits(b, depth));
        break;
      }
      case 3: {
        const uint32_t index = sample(row, at, depth);
        if (index >= d.palette_size) return IMAGE_ERROR_PALETTE;
        const uint32_t entry = d.palette[index], a = d.alpha[index];
        colour = a == 255
                     ? entry
                     : rgb(over_black(entry >> 16, a, 8), over_black((entry >> 8) & 0xFF, a, 8),
                           over_black(entry & 0xFF, a, 8));
        break;
      }
      case 4: {
        const uint32_t a = sample(row, at + 1, depth);
        const uint32_t level = over_black(sample(row, at, depth), a, depth);
        colour = rgb(level, level, level);
        break;
      }
      default: {
        const uint32_t a = sample(row, at + 3, depth);
        colour = rgb(over_black(sample(row, at, depth), a, depth),
                     over_black(sample(row, at + 1, depth), a, depth),
                     over_black(sample(row, at + 2, depth), a, depth));
        break;
      }
    }
    *out = colour;
  }
  return IMAGE_OK;
}

uint8_t paeth(uint8_t a, uint8_t b, uint8_t c) {
  const int32_t p = a + b - c;
  const int32_t pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Undoes the row's filter against the row above (zeros above a pass's first row).
int32_t unfilter(Decoder &d) {
  uint8_t *row = d.current + 1;
  const uint8_t *up = d.previous + 1;
  const size_t n = d.row_bytes, step = d.stride;
  switch (d.current[0]) {
    case 0:
      break;
    case 1:
      for (size_t i = step; i < n; ++i)
        row[i] = static_cast<uint8_t>(row[i] + row[i - step]);
      break;
    case 2:
      for (size_t i = 0; i < n; ++i)
        row[i] = static_cast<uint8_t>(row[i] + up[i]);
      break;
    case 3:
      for (size_t i = 0; i < n; ++i) {
        const uint32_t left = i >= step ? row[i - step] : 0;
        row[i] = static_cast<uint8_t>(row[i] + ((left + up[i]) >> 1));
      }
      break;
    case 4:
      for (size_t i = 0; i < n; ++i) {
        const uint8_t left = i >= step ? row[i - step] : 0, corner = i >= step ? up[i - step] : 0;
        row[i] = static_cast<uint8_t>(row[i] + paeth(left, up[i], corner));
      }
      break;
    default:
      return IMAGE_ERROR_DATA;
  }
  return IMAGE_OK;
}

// The first pass from `from` on with any pixels, or done.
void start_pass(Decoder &d, int32_t from) {
  const uint32_t width = static_cast<uint32_t>(d.width), height = static_cast<uint32_t>(d.height);
  for (d.pass = from; d.pass < (d.interlaced ? 7 : 1); ++d.pass) {
    const Pass pass = d.interlaced ? kAdam7[d.pass] : kWhole;
    d.pass_width = width > pass.x ? (width - pass.x + pass.dx - 1) / pass.dx : 0;
    d.pass_height = height > pass.y ? (height - pass.y + pass.dy - 1) / pass.dy : 0;
    if (d.pass_width == 0 || d.pass_height == 0) continue;
    d.row = 0;
    d.row_bytes = (size_t{d.pass_width} * d.channels * d.depth + 7) / 8;
    d.filled = 0;
    std::memset(d.previous, 0, d.row_bytes + 1);
    return;
  }
  d.done = true;
}

int32_t take_data(void *context, const uint8_t *bytes, size_t count) {
  Decoder &d = *static_cast<Decoder *>(context);
  while (count > 0) {
    if (d.done) return IMAGE_ERROR_DATA;  // more data than the image has
    const size_t want = d.row_bytes + 1 - d.filled;
    const size_t run = count < want ? count : want;
    std::memcpy(d.current + d.filled, bytes, run);
    d.filled += run;
    bytes += run;
    count -= run;
    if (d.filled < d.row_bytes + 1) continue;
    int32_t status = unfilter(d);
    if (status == IMAGE_OK) status = store_row(d, d.current + 1);
    if (status != IMAGE_OK) return status;
    uint8_t *swap = d.previous;
    d.previous = d.current;
    d.current = swap;
    d.filled = 0;
    if (++d.row == d.pass_height) start_pass(d, d.pass + 1);
  }
  return IMAGE_OK;
}

// The image data: the IDAT chunks' bytes one after another, each chunk's CRC checked as it
// ends; -1 where the last consecutive IDAT ends (the next chunk's header already read).
int32_t next_data_byte(void *context) {
  Decoder &d = *static_cast<Decoder *>(context);
  if (d.idat_status != IMAGE_OK || !is(d.chunk, "IDAT")) return -1;
  while (d.chunk.left == 0) {
    d.idat_status = chunk_end(d);
    if (d.idat_status == IMAGE_OK) d.idat_status = chunk_begin(d);
    if (d.idat_status != IMAGE_OK || !is(d.chunk, "IDAT")) return -1;
  }
  uint8_t byte = 0;
  d.idat_status = chunk_read(d, &byte, 1);
  return d.idat_status == IMAGE_OK ? byte : -1;
}

int32_t read_palette(Decoder &d) {
  if (d.has_palette || d.colour == 0 || d.colour == 4 || d.chunk.length % 3 != 0 ||
      d.chunk.length == 0 || d.chunk.length > 3 * 256)
    return IMAGE_ERROR_PALETTE;
  d.palette_size = d.chunk.length / 3;
  if (d.colour == 3 && d.palette_size > (1u << d.depth)) return IMAGE_ERROR_PALETTE;
  for (uint32_t i = 0; i < d.palette_size; ++i) {
    uint8_t entry[3];
    const int32_t status = chunk_read(d, entry, 3);
    if (status != IMAGE_OK) return status;
    d.palette[i] = rgb(entry[0], entry[1], entry[2]);
  }
  d.has_palette = true;
  return IMAGE_OK;
}

int32_t read_transparency(Decoder &d) {
  const uint32_t length = d.chunk.length;
  if (d.has_transparency) return IMAGE_ERROR_PALETTE;
  uint8_t bytes[256];
  if (d.colour == 3) {
    if (!d.has_palette || length > d.palette_size) return IMAGE_ERROR_PALETTE;
  } else if (!((d.colour == 0 && length == 2) || (d.colour == 2 && length == 6))) {
    return IMAGE_ERROR_PALETTE;
  }
  const int32_t status = chunk_read(d, bytes, length);
  if (status != IMAGE_OK) return status;
  if (d.colour == 3) {
    std::memcpy(d.alpha, bytes, length);
  } else {
    for (uint32_t i = 0; i < length / 2; ++i)
      d.key[i] = static_cast<uint16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
  }
  d.has_transparency = true;
  return IMAGE_OK;
}

// The chunks after IHDR: the palette and transparency before the image data, the image data
// inflated into the pixels, anything ancillary skipped, and nothing but ancillary chunks from
// there to IEND.
int32_t read_image(Decoder &d) {
  d.has_palette = d.has_transparency = false;
  d.palette_size = 0;
  std::memset(d.alpha, 255, sizeof d.alpha);
  bool data_seen = false;
  for (;;) {
    int32_t status = chunk_begin(d);
    if (status != IMAGE_OK) return status;
    const Chunk &chunk = d.chunk;
    if (is(chunk, "IEND")) {
      if (!data_seen || chunk.length != 0) return IMAGE_ERROR_CHUNK;
      return chunk_end(d);
    }
    if (is(chunk, "IDAT")) {
      if (data_seen) return IMAGE_ERROR_CHUNK;  // image data split by another chunk
      if (d.colour == 3 && !d.has_palette) return IMAGE_ERROR_PALETTE;
      data_seen = true;
      d.current = d.rows[0];
      d.previous = d.rows[1];
      d.done = false;
      d.stride = (size_t{d.channels} * d.depth + 7) / 8;
      d.idat_status = IMAGE_OK;
      start_pass(d, 0);
      const InflateIo io{&d, next_data_byte, take_data};
      status = inflate_zlib(io);
      // The inflater saw its input end: the chunks under it say why, or the data was cut short.
      if (status == IMAGE_ERROR_TRUNCATED)
        status = d.idat_status != IMAGE_OK ? d.idat_status : IMAGE_ERROR_DATA;
      if (status == IMAGE_OK && !d.done) status = IMAGE_ERROR_DATA;  // less data than the image
      if (status != IMAGE_OK) return status;
      // Whatever follows the stream in its chunks is passed over.
      while (is(d.chunk, "IDAT")) {
        status = chunk_end(d);
        if (status == IMAGE_OK) status = chunk_begin(d);
        if (status != IMAGE_OK) return status;
      }
      // The chunk after the image data has begun already: look at it afresh.
      if (is(d.chunk, "IEND")) {
        if (d.chunk.length != 0) return IMAGE_ERROR_CHUNK;
        return chunk_end(d);
      }
      if (is(d.chunk, "IDAT") || is(d.chunk, "PLTE") || is(d.chunk, "IHDR") ||
          (d.chunk.type[0] & 0x20) == 0)
        return IMAGE_ERROR_CHUNK;
      status = chunk_end(d);
      if (status != IMAGE_OK) return status;
      continue;
    }
    if (is(chunk, "PLTE")) {
      if (data_seen) return IMAGE_ERROR_CHUNK;
      status = read_palette(d);
    } else if (is(chunk, "tRNS")) {
      if (data_seen) return IMAGE_ERROR_CHUNK;
      status = read_transparency(d);
    } else if ((chunk.type[0] & 0x20) == 0) {
      return IMAGE_ERROR_CHUNK;  // critical, and not known here
    }
    if (status == IMAGE_OK) status = chunk_end(d);
    if (status != IMAGE_OK) return status;
  }
}

int32_t size_of(Decoder &d, int32_t *width, int32_t *height) {
  const int32_t status = read_header(d);
  if (status != IMAGE_OK) return status;
  *width = d.width;
  *height = d.height;
  return IMAGE_OK;
}

int32_t load(Decoder &d, uint32_t *pixels, size_t capacity, int32_t *width, int32_t *height) {
  const int32_t status = read_header(d);
  if (status != IMAGE_OK) return status;
  *width = d.width;
  *height = d.height;
  if (capacity / static_cast<size_t>(d.width) < static_cast<size_t>(d.height))
    return IMAGE_ERROR_CAPACITY;
  d.pixels = pixels;
  return read_image(d);
}

// Opens path, runs the step over it and closes it again, keeping the step's errno.
template <typename Step>
int32_t with_file(const char *path, Step step) {
  std::FILE *file = std::fopen(path, "rb");
  if (file == nullptr) return IMAGE_ERROR_OPEN;
  begin_source(decoder, file, nullptr, 0);
  const int32_t status = step();
  const int error = errno;
  std::fclose(file);
  errno = error;
  return status;
}

}  // namespace

int32_t image_png_size(const char *path, int32_t *width, int32_t *height) {
  if (path == nullptr || width == nullptr || height == nullptr) return IMAGE_ERROR_ARGUMENT;
  return with_file(path, [&] { return size_of(decoder, width, height); });
}

int32_t image_load_png(const char *path, uint32_t *pixels, size_t capacity, int32_t *width,
                       int32_t *height) {
  if (path == nullptr || pixels == nullptr || width == nullptr || height == nullptr)
    return IMAGE_ERROR_ARGUMENT;
  return with_file(path, [&] { return load(decoder, pixels, capacity, width, height); });
}

int32_t image_png_size_memory(const void *data, size_t size, int32_t *width, int32_t *height) {
  if ((data == nullptr && size != 0) || width == nullptr || height == nullptr)
    return IMAGE_ERROR_ARGUMENT;
  begin_source(decoder, nullptr, static_cast<const uint8_t *>(data), size);
  return size_of(decoder, width, height);
}

int32_t image_load_png_memory(const void *data, size_t size, uint32_t *pixels, size_t capacity,
                              int32_t *width, int32_t *height) {
  if ((data == nullptr && size != 0) || pixels == nullptr || width == nullptr || height == nullptr)
    return IMAGE_ERROR_ARGUMENT;
  begin_source(decoder, nullptr, static_cast<const uint8_t *>(data), size);
  return load(decoder, pixels, capacity, width, height);
}

const char *image_error_text(int32_t status) {
  static const char *const kTexts[] = {
      "no error",
      "a null pointer, or no pixels to write",
      "the file would not open",
      "the file could not be read",
      "the file could not be written",
      "not a PNG file",
      "the file ends before IEND",
      "a chunk's CRC does not match",
      "a bad or missing IHDR",
      "a chunk too long, misplaced, repeated or unknown",
      "wider or taller than 16384 pixels",
      "the pixel buffer is too small for the image",
      "a bad palette or transparency, or an index past the palette",
      "a bad zlib header or Adler-32",
      "a bad deflate block or Huffman code",
      "a deflate distance reaching back past the start",
      "image data of the wrong length, or a bad row filter",
  };
  if (status < 0 || status >= static_cast<int32_t>(sizeof kTexts / sizeof kTexts[0]))
    return "unknown status";
  return kTexts[status];
}
