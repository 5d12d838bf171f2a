#pragma once

// The one way the project reinterprets a value's bits: tw::bit_cast, which is std::bit_cast
// where the C++ library has it. Debian's emscripten ships libc++ 13, whose <bit> lacks it
// (libc++ 14 added it); there the compiler's builtin does the same work, as libc++ does since.

#include <bit>
#include <version>

#if !defined(__cpp_lib_bit_cast)
#include <type_traits>
#endif

namespace tw {

#if defined(__cpp_lib_bit_cast)
using std::bit_cast;
#else
template <class To, class From>
constexpr To bit_cast(const From &from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
                std::is_trivially_copyable_v<From>);
  return __builtin_bit_cast(To, from);
}
#endif

}  // namespace tw
