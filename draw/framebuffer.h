#pragma once

#ifndef __cplusplus
#error "This header is C++ only: its routines take the Framebuffer, a C++ array reference."
#endif

#include <cstdint>

inline constexpr int32_t kScreenWidth = 640;
inline constexpr int32_t kScreenHeight = 480;
inline constexpr int32_t kFramebufferPixels = kScreenWidth * kScreenHeight;

// 640 x 480 pixels 0x00RRGGBB, row-major with no gap: pixel (x, y) is element y * 640 + x.
// A fixed-size array type, so that a routine cannot be handed a smaller buffer.
using Framebuffer = uint32_t[kFramebufferPixels];

// Zeroes all 307200 pixels.
void buffer_clear(Framebuffer &framebuffer);
