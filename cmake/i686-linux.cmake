# Cross build for 32-bit x86 Linux with Debian's i686-linux-gnu toolchain, for the x87-only
# processor baseline; the tests run under qemu-i386 modelling a Pentium II, which has no SSE.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
# The C library comes from the cross compiler's own folder, libpng and zlib for i386 from
# multiarch: CMake looks for them under /usr with the i386 library architecture.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu /usr)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Pentium-class x87 code: no MMX, SSE or cmov assumed outside the paths chosen at run time.
set(CMAKE_C_FLAGS_INIT "-march=pentium -mtune=generic -mfpmath=387")
set(CMAKE_CXX_FLAGS_INIT "-march=pentium -mtune=generic -mfpmath=387")
# Static programs run under qemu with no i386 loader or libraries to point it at. Off for the
# benchmarks, whose library Debian ships only as a shared one.
option(TW_STATIC "Link the programs statically" ON)
if(TW_STATIC)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
  set(PNG_LIBRARY /usr/lib/i386-linux-gnu/libpng16.a CACHE FILEPATH "")
  set(ZLIB_LIBRARY /usr/lib/i386-linux-gnu/libz.a CACHE FILEPATH "")
endif()
# libpng's headers from their own folder: /usr/include holds the host's C library headers, which
# must not come before the cross compiler's. Nothing of ours includes zlib.h.
set(PNG_PNG_INCLUDE_DIR /usr/include/libpng16 CACHE PATH "")
set(ZLIB_INCLUDE_DIR /usr/include/libpng16 CACHE PATH "")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 -cpu pentium2)
# The same emulator offering every feature it has (SSE2, SSSE3, AVX2), for the run-time paths.
set(TW_EMULATOR_ALL_FEATURES qemu-i386 -cpu max)
# pkg-config answers for i386 only, so that no x86-64 library is offered to the link.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig)
