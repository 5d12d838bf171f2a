# WebAssembly with Debian's emscripten: its own platform file does the work. Its tools run on
# the machine's node, which finds emscripten's JavaScript packages (acorn) only where Debian puts
# them, and node's experimental fetch must stay off for the programs it builds.
set(TW_NODE_PATH /usr/share/nodejs)
set(ENV{NODE_PATH} ${TW_NODE_PATH})
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${TW_NODE_PATH})
set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${TW_NODE_PATH})
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${TW_NODE_PATH})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${TW_NODE_PATH})

# WebAssembly's 128-bit vectors (every current browser and node have them): the plain copies and
# conversions vectorise, and the additive line uses the saturating byte add. This emscripten's
# C++ library lacks std::bit_cast: the code takes tw::bit_cast (exact/bit_cast.h).
set(CMAKE_C_FLAGS_INIT -msimd128)
set(CMAKE_CXX_FLAGS_INIT -msimd128)
set(CMAKE_EXE_LINKER_FLAGS_INIT -msimd128)

find_program(TW_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TW_NODE} --no-experimental-fetch)
