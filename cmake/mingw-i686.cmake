# Cross build for 32-bit Windows with Debian's mingw-w64 toolchain.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The programs' processor is a Pentium-class x87: no MMX, SSE or cmov assumed outside the paths
# chosen at run time. The scene rounds each stored float and double through memory, so the x87's
# excess precision in registers cannot reach what it stores.
set(CMAKE_C_FLAGS_INIT "-march=pentium -mtune=generic -mfpmath=387")
set(CMAKE_CXX_FLAGS_INIT "-march=pentium -mtune=generic -mfpmath=387")
# Static C and C++ runtimes: the programs need nothing beyond the system's own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
