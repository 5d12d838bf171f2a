# Tarnweave as a library for other programs: the drawing library, the converters and one target
# per presenter, named Tarnweave::* in this build as in the installed package, and the install
# rules that put headers, static libraries, programs, a CMake package and pkg-config files under
# the prefix. Included by the root once every library and program is defined.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TW_PACKAGE_VERSION 0.1.0)

# The public headers, as a user includes them: <tarnweave/draw/line.h>. This build gets a copy of
# that tree, so that the example here resolves its includes exactly as it will when installed.
set(tw_public_headers draw/framebuffer.h draw/line.h draw/pixel.h draw/span.h draw/sprite.h
                      present/presenter.h present/input.h present/convert.h)
if(TARGET tw_present_capture)
  list(APPEND tw_public_headers present/capture.h)
endif()
set(tw_staged_include ${CMAKE_BINARY_DIR}/include)
foreach(header IN LISTS tw_public_headers)
  configure_file(${CMAKE_SOURCE_DIR}/${header} ${tw_staged_include}/tarnweave/${header} COPYONLY)
endforeach()

# What a user links: the libraries under their package names, each bringing its headers; the
# drawing library's headers need C++20 (std::span).
set(tw_public_libraries tw_draw tw_convert tw_present_input tw_present_display
                        tw_present_windowed tw_present_fullscreen tw_present_capture)
foreach(library IN LISTS tw_public_libraries)
  if(TARGET ${library})
    target_include_directories(
      ${library} INTERFACE $<BUILD_INTERFACE:${tw_staged_include}>
                           $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  endif()
endforeach()
target_compile_features(tw_draw INTERFACE cxx_std_20)
set_target_properties(tw_draw PROPERTIES EXPORT_NAME draw OUTPUT_NAME tarnweave-draw)
set_target_properties(tw_convert PROPERTIES EXPORT_NAME convert OUTPUT_NAME tarnweave-convert)
set_target_properties(tw_present_input PROPERTIES EXPORT_NAME present_input
                                                  OUTPUT_NAME tarnweave-present-input)
add_library(Tarnweave::draw ALIAS tw_draw)
add_library(Tarnweave::convert ALIAS tw_convert)

# A presenter target is the presenter with everything under it, in the order static linking
# resolves them, down to the platform: the system itself on Windows, SDL2 elsewhere. The in-tree
# presenters leave the platform open, for the tests link them over the in-memory one.
set(tw_presenters)
foreach(kind IN ITEMS windowed fullscreen)
  if(WIN32)
    set(platform user32 gdi32)
  elseif(TARGET tw_platform_sdl)
    set(platform tw_platform_sdl)
  else()
    continue()
  endif()
  set_target_properties(tw_present_${kind} PROPERTIES EXPORT_NAME present_${kind}
                                                      OUTPUT_NAME tarnweave-${kind})
  add_library(tw_${kind} INTERFACE)
  target_link_libraries(tw_${kind} INTERFACE tw_present_${kind} tw_present_display
                                             tw_present_input tw_convert ${platform})
  set_target_properties(tw_${kind} PROPERTIES EXPORT_NAME ${kind})
  add_library(Tarnweave::${kind} ALIAS tw_${kind})
  list(APPEND tw_presenters tw_${kind} tw_present_${kind})
endforeach()
if(tw_presenters)
  set_target_properties(tw_present_display PROPERTIES EXPORT_NAME present_display
                                                      OUTPUT_NAME tarnweave-present-display)
  list(APPEND tw_presenters tw_present_display)
endif()
if(TARGET tw_platform_sdl)
  set_target_properties(tw_platform_sdl PROPERTIES EXPORT_NAME platform_sdl
                                                   OUTPUT_NAME tarnweave-platform-sdl)
endif()
# The capture presenter writes files and needs no platform.
if(TARGET tw_present_capture)
  set_target_properties(tw_present_capture PROPERTIES EXPORT_NAME capture
                                                      OUTPUT_NAME tarnweave-capture)
  add_library(Tarnweave::capture ALIAS tw_present_capture)
  list(APPEND tw_presenters tw_present_capture)
endif()

# Installing is for the native builds; the Windows programs are copied as they are.
if(WIN32 OR EMSCRIPTEN)
  return()
endif()

foreach(header IN LISTS tw_public_headers)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${CMAKE_SOURCE_DIR}/${header}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tarnweave/${folder})
endforeach()

set(tw_installed tw_draw tw_convert tw_present_input ${tw_presenters})
if(TARGET tw_platform_sdl)
  list(APPEND tw_installed tw_platform_sdl)
endif()
install(TARGETS ${tw_installed} EXPORT TarnweaveTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
foreach(program IN ITEMS demo-windowed demo-fullscreen demo-capture)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The CMake package: find_package(Tarnweave) finds the presenters' own dependencies again.
set(tw_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Tarnweave)
install(EXPORT TarnweaveTargets NAMESPACE Tarnweave:: DESTINATION ${tw_cmake_dir})
set(tw_config_dependencies)
if(TARGET tw_platform_sdl)
  string(APPEND tw_config_dependencies
         "find_dependency(PkgConfig)\n"
         "if(NOT TARGET PkgConfig::SDL2)\n"
         "  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)\n"
         "endif()\n")
  # Xlib and XRandR of its own, where it was built with them.
  get_target_property(tw_platform_sdl_links tw_platform_sdl LINK_LIBRARIES)
  if("PkgConfig::TW_X11" IN_LIST tw_platform_sdl_links)
    set(tw_sdl_x11_requires " x11 xrandr")
    string(APPEND tw_config_dependencies
           "if(NOT TARGET PkgConfig::TW_X11)\n"
           "  pkg_check_modules(TW_X11 REQUIRED IMPORTED_TARGET x11 xrandr)\n"
           "endif()\n")
  endif()
endif()
if(TARGET tw_present_capture)
  string(APPEND tw_config_dependencies "find_dependency(PNG)\n")
endif()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/package/TarnweaveConfig.cmake @ONLY CONTENT [=[
# Tarnweave: Tarnweave::draw, Tarnweave::convert and one target per presenter installed
# (Tarnweave::windowed, Tarnweave::fullscreen, Tarnweave::capture); link exactly one presenter.
include(CMakeFindDependencyMacro)
@tw_config_dependencies@
include("${CMAKE_CURRENT_LIST_DIR}/TarnweaveTargets.cmake")
]=])
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/TarnweaveConfigVersion.cmake
                                 VERSION ${TW_PACKAGE_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/TarnweaveConfig.cmake
              ${CMAKE_BINARY_DIR}/package/TarnweaveConfigVersion.cmake
        DESTINATION ${tw_cmake_dir})

# The pkg-config files, with the same split. The prefix is found from the file's own place, so
# that the package works wherever the prefix is given at install time.
file(RELATIVE_PATH tw_pc_to_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" tw_pc_to_prefix ${tw_pc_to_prefix})
function(tw_pkg_config name description requires libraries)
  list(TRANSFORM libraries PREPEND -l)
  list(JOIN libraries " " libs)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/package/${name}.pc @ONLY CONTENT [=[
prefix=${pcfiledir}/@tw_pc_to_prefix@
includedir=${prefix}/@CMAKE_INSTALL_INCLUDEDIR@
libdir=${prefix}/@CMAKE_INSTALL_LIBDIR@

Name: @name@
Description: @description@
Version: @TW_PACKAGE_VERSION@
Requires: @requires@
Libs: -L${libdir} @libs@
Cflags: -I${includedir}
]=])
  install(FILES ${CMAKE_BINARY_DIR}/package/${name}.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()
tw_pkg_config(tarnweave-draw "Tarnweave's software drawing into a 640 x 480 framebuffer (C++20)"
              "" tarnweave-draw)
tw_pkg_config(tarnweave-convert "Tarnweave's framebuffer row converters" "" tarnweave-convert)
foreach(kind IN ITEMS windowed fullscreen)
  if(TARGET tw_${kind})
    # The SDL2 platform's interfaces have virtual functions, which need the C++ runtime even
    # in a C program.
    tw_pkg_config(tarnweave-${kind} "Tarnweave's ${kind} presenter over SDL2"
                  "tarnweave-convert sdl2${tw_sdl_x11_requires}"
                  "tarnweave-${kind};tarnweave-present-display;tarnweave-present-input;tarnweave-platform-sdl;stdc++")
  endif()
endforeach()
if(TARGET tw_present_capture)
  tw_pkg_config(tarnweave-capture "Tarnweave's presenter that writes frames as PNG files"
                libpng "tarnweave-capture;tarnweave-present-input")
endif()
