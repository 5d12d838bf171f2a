#pragma once

// Emscripten 3.1.6 ships libc++ 13, which has <bit> without std::bit_cast (libc++ 14 added it).
// The project's code takes tw::bit_cast (exact/bit_cast.h) instead; the web build includes this
// only ahead of the one source that still names the standard's (demo/CMakeLists.txt), and drops
// it once that source moves over.

#if defined(__cplusplus)
#include <version>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <type_traits>

namespace std {
template <class To, class From>
constexpr To bit_cast(const From &from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
                is_trivially_copyable_v<From>);
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
#endif
