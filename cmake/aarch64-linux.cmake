# Cross build for ARM64 Linux with Debian's aarch64-linux-gnu toolchain; the programs run here
# under qemu-aarch64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# The compiler's own C library lives in its sysroot (/usr/aarch64-linux-gnu); libpng and zlib
# come through multiarch into /usr/lib/aarch64-linux-gnu, which CMake searches for this
# architecture.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# Static programs: qemu-aarch64 runs them with no ARM64 loader or libraries to look up, and the
# cross sysroot's C library and the multiarch libpng never meet at run time.
set(PNG_LIBRARY_RELEASE /usr/lib/aarch64-linux-gnu/libpng16.a CACHE FILEPATH "libpng for ARM64")
set(ZLIB_LIBRARY_RELEASE /usr/lib/aarch64-linux-gnu/libz.a CACHE FILEPATH "zlib for ARM64")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
# pkg-config must answer for ARM64, not for the host: no SDL2 is installed for ARM64, and the
# window programs are left out.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
