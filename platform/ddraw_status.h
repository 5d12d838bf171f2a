#pragma once

// The failure statuses the drivers' DirectDraw returns. Callers only test for a negative
// status; the distinct values make a driver's logs and tests say which failure it was.

#include "platform/win32.h"

namespace ddraw_status {

constexpr HRESULT kFailure = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT kInvalidParams = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT kInvalidRect = DDERR_INVALIDRECT;
constexpr HRESULT kInvalidMode = static_cast<HRESULT>(0x88760078u);
constexpr HRESULT kNoExclusiveMode = static_cast<HRESULT>(0x887600E1u);
constexpr HRESULT kNotFound = static_cast<HRESULT>(0x887600FFu);
constexpr HRESULT kOutOfVideoMemory = static_cast<HRESULT>(0x8876017Cu);
constexpr HRESULT kSurfaceLost = static_cast<HRESULT>(0x887601C2u);
constexpr HRESULT kStillDrawing = static_cast<HRESULT>(0x8876021Cu);
constexpr HRESULT kNoDisplay = static_cast<HRESULT>(0x88760230u);
constexpr HRESULT kPrimaryExists = static_cast<HRESULT>(0x88760234u);

}  // namespace ddraw_status
