# The Windows build's install, in two parts that cpack --preset windows makes a .zip each of: the
# demo (component programs: the two programs, how to run them and the licence, at the top) and the
# development kit (component kit: the public headers, the static libraries, a CMake package and
# pkg-config files, the toolchain file they are used with, and the licence). Included by
# library.cmake in place of the native install rules, once the libraries' targets are named.

configure_file(${CMAKE_SOURCE_DIR}/docs/windows-readme.txt ${CMAKE_BINARY_DIR}/package/README.txt
               @ONLY NEWLINE_STYLE CRLF)
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/package/LICENSE.txt @ONLY
               NEWLINE_STYLE CRLF)
foreach(program IN ITEMS demo-windowed demo-fullscreen)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION . COMPONENT programs)
  endif()
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/package/README.txt ${CMAKE_BINARY_DIR}/package/LICENSE.txt
        DESTINATION . COMPONENT programs)

# The kit, under include/, lib/ and share/ as a prefix of the toolchain's own would hold it.
foreach(header IN LISTS tw_public_headers ITEMS version.h)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${tw_staged_include}/tarnweave/${header}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tarnweave/${folder} COMPONENT kit)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/package/LICENSE.txt DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT kit)
# The compilers, the processor and the static C and C++ runtimes the libraries were built for.
install(FILES ${CMAKE_SOURCE_DIR}/cmake/mingw-i686.cmake
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tarnweave COMPONENT kit)
install(TARGETS tw_draw tw_convert tw_image tw_present_input ${tw_presenters}
        EXPORT TarnweaveTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT kit)

# The CMake package: every component needs only the system's own libraries (user32, gdi32 and
# winmm, which the targets name), so a component is found when it was installed.
set(tw_kit_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Tarnweave)
install(EXPORT TarnweaveTargets NAMESPACE Tarnweave:: DESTINATION ${tw_kit_cmake_dir}
        COMPONENT kit)
set(tw_kit_components draw convert image windowed fullscreen capture)
list(JOIN tw_kit_components " " tw_kit_names)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/package/windows/TarnweaveConfig.cmake @ONLY CONTENT [=[
# Tarnweave @TW_PACKAGE_VERSION@ for 32-bit Windows through mingw-w64 (MIT licence). Components:
# @tw_kit_names@, each the target Tarnweave::<component>; link exactly one presenter.
set(_tarnweave_kit @tw_kit_names@)
set(_tarnweave_missing)
foreach(_tarnweave_component IN LISTS Tarnweave_FIND_COMPONENTS)
  if(_tarnweave_component IN_LIST _tarnweave_kit)
    set(Tarnweave_${_tarnweave_component}_FOUND TRUE)
  elseif(Tarnweave_FIND_REQUIRED_${_tarnweave_component})
    list(APPEND _tarnweave_missing ${_tarnweave_component})
  endif()
endforeach()
if(_tarnweave_missing)
  set(Tarnweave_FOUND FALSE)
  set(Tarnweave_NOT_FOUND_MESSAGE
      "Tarnweave has no component ${_tarnweave_missing}; the kit has @tw_kit_names@")
  return()
endif()
include("${CMAKE_CURRENT_LIST_DIR}/TarnweaveTargets.cmake")
]=])
# Built for 32-bit Windows: a 64-bit build, a build for Linux or the page, and one by another
# compiler than mingw-w64's (whose libraries these are not) go on to look for another package.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/windows/TarnweaveConfigVersion.cmake
                                 VERSION ${TW_PACKAGE_VERSION} COMPATIBILITY SameMinorVersion)
file(APPEND ${CMAKE_BINARY_DIR}/package/windows/TarnweaveConfigVersion.cmake [=[
if(NOT MINGW AND NOT PACKAGE_VERSION_UNSUITABLE)
  set(PACKAGE_VERSION "${PACKAGE_VERSION} (32-bit Windows, mingw-w64)")
  set(PACKAGE_VERSION_UNSUITABLE TRUE)
endif()
]=])
install(FILES ${CMAKE_BINARY_DIR}/package/windows/TarnweaveConfig.cmake
              ${CMAKE_BINARY_DIR}/package/windows/TarnweaveConfigVersion.cmake
        DESTINATION ${tw_kit_cmake_dir} COMPONENT kit)

# The pkg-config files, the libraries of each in the order a static link resolves them. The
# prefix is found from the file's own place, so that the kit works wherever it is unpacked.
set(tw_kit_presenter_libs
    "-ltarnweave-present-display -ltarnweave-pace -ltarnweave-present-input -ltarnweave-convert -luser32 -lgdi32 -lwinmm")
set(tw_kit_pc
    "draw|Tarnweave's software drawing and text into images of any size (C, C++20)|-ltarnweave-draw"
    "convert|Tarnweave's framebuffer row converters|-ltarnweave-convert"
    "image|Tarnweave's PNG loading and saving, beside any presenter|-ltarnweave-image"
    "windowed|Tarnweave's windowed presenter over DirectDraw|-ltarnweave-windowed ${tw_kit_presenter_libs}"
    "fullscreen|Tarnweave's fullscreen presenter over DirectDraw|-ltarnweave-fullscreen ${tw_kit_presenter_libs}"
    "capture|Tarnweave's presenter that writes frames as PNG files|-ltarnweave-capture -ltarnweave-present-input -ltarnweave-image")
foreach(entry IN LISTS tw_kit_pc)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 component)
  list(GET entry 1 description)
  list(GET entry 2 libs)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/package/windows/tarnweave-${component}.pc @ONLY
       CONTENT "prefix=\${pcfiledir}/../..
includedir=\${prefix}/@CMAKE_INSTALL_INCLUDEDIR@
libdir=\${prefix}/@CMAKE_INSTALL_LIBDIR@

Name: tarnweave-@component@
Description: @description@
Version: @TW_PACKAGE_VERSION@
Libs: -L\${libdir} @libs@
Cflags: -I\${includedir}
")
  install(FILES ${CMAKE_BINARY_DIR}/package/windows/tarnweave-${component}.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT kit)
endforeach()

# cpack --preset windows: tarnweave-VERSION-win32.zip, the demo as before, and beside it
# tarnweave-dev-VERSION-win32.zip, the kit; both unpack into the folder tarnweave-VERSION-win32,
# which holds both as an install of the whole build does.
set(CPACK_GENERATOR ZIP)
set(CPACK_SYSTEM_NAME win32)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENTS_ALL programs kit)
set(CPACK_ARCHIVE_PROGRAMS_FILE_NAME tarnweave-${TW_PACKAGE_VERSION}-win32)
set(CPACK_ARCHIVE_KIT_FILE_NAME tarnweave-dev-${TW_PACKAGE_VERSION}-win32)
include(CPack)
