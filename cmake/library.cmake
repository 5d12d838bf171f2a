# Tarnweave as a library for other programs: the drawing library, the converters and one target
# per presenter, named Tarnweave::* in this build as in the installed package, and the install
# rules that put headers, static libraries, programs, a CMake package and pkg-config files under
# the prefix, and the packages cpack makes of them. Included by the root once every library and
# program is defined.

# The libraries go into the multiarch folder of the build's architecture (lib/x86_64-linux-gnu),
# under any prefix, as Debian lays them out; a packager may set CMAKE_INSTALL_LIBDIR. A build
# folder that GNUInstallDirs gave its plain default before is moved over too.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT WIN32 AND NOT EMSCRIPTEN)
  get_property(tw_libdir_help CACHE CMAKE_INSTALL_LIBDIR PROPERTY HELPSTRING)
  if(NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR} OR tw_libdir_help STREQUAL "Object code libraries (lib)")
    set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}
        CACHE PATH "Object code libraries (lib/${CMAKE_LIBRARY_ARCHITECTURE})" FORCE)
  endif()
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The one version: the project's, which the CMake package, the pkg-config files, the packages
# and the header <tarnweave/version.h> all carry.
set(TW_PACKAGE_VERSION ${PROJECT_VERSION})

# The public headers, as a user includes them: <tarnweave/draw/line.h>. This build gets a copy of
# that tree, so that the example here resolves its includes exactly as it will when installed.
set(tw_public_headers draw/framebuffer.h draw/line.h draw/pixel.h draw/span.h draw/sprite.h
                      draw/text.h present/presenter.h present/window.h present/input.h
                      present/pacing.h present/convert.h image/image.h)
if(TARGET tw_present_capture)
  list(APPEND tw_public_headers present/capture.h)
endif()
set(tw_staged_include ${CMAKE_BINARY_DIR}/include)
foreach(header IN LISTS tw_public_headers)
  configure_file(${CMAKE_SOURCE_DIR}/${header} ${tw_staged_include}/tarnweave/${header} COPYONLY)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/cmake/version.h.in ${tw_staged_include}/tarnweave/version.h
               @ONLY)

# What a user links: the libraries under their package names, each bringing its headers; the
# drawing library's headers compile as C, and as C++ from C++20 on (std::span).
set(tw_public_libraries tw_draw tw_convert tw_image tw_present_input tw_present_display tw_pace
                        tw_present_windowed tw_present_fullscreen tw_present_capture)
# Position-independent, so that a user can put them into a shared library of their own.
foreach(library IN LISTS tw_public_libraries ITEMS ${tw_platform})
  if(TARGET ${library})
    target_include_directories(
      ${library} INTERFACE $<BUILD_INTERFACE:${tw_staged_include}>
                           $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    set_target_properties(${library} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
endforeach()
# The platform's interfaces have virtual functions, whose type information needs the C++
# runtime: a program linked by the C compiler gets it named.
if(tw_platform)
  target_link_libraries(${tw_platform} INTERFACE $<$<NOT:$<LINK_LANGUAGE:CXX>>:stdc++>)
endif()
target_compile_features(tw_draw INTERFACE cxx_std_20)
set_target_properties(tw_draw PROPERTIES EXPORT_NAME draw OUTPUT_NAME tarnweave-draw)
set_target_properties(tw_convert PROPERTIES EXPORT_NAME convert OUTPUT_NAME tarnweave-convert)
set_target_properties(tw_present_input PROPERTIES EXPORT_NAME present_input
                                                  OUTPUT_NAME tarnweave-present-input)
# The image library: plain C, beside any presenter; its header takes the drawing library's
# PixelView, whose C++ side asks for C++20.
set_target_properties(tw_image PROPERTIES EXPORT_NAME image OUTPUT_NAME tarnweave-image)
target_compile_features(tw_image INTERFACE cxx_std_20)
add_library(Tarnweave::draw ALIAS tw_draw)
add_library(Tarnweave::convert ALIAS tw_convert)
add_library(Tarnweave::image ALIAS tw_image)

# A presenter target is the presenter with everything under it, in the order static linking
# resolves them, down to the platform: the system itself on Windows, the chosen driver elsewhere
# but in a page (TW_PLATFORM, platform/CMakeLists.txt). The in-tree
# presenters leave the platform open, for the tests link them over the in-memory one.
set(tw_presenters)
foreach(kind IN ITEMS windowed fullscreen)
  if(WIN32)
    set(platform user32 gdi32)
  # The page has a place for the windowed presenter alone.
  elseif(tw_platform AND (NOT EMSCRIPTEN OR kind STREQUAL "windowed"))
    set(platform ${tw_platform})
  else()
    continue()
  endif()
  set_target_properties(tw_present_${kind} PROPERTIES EXPORT_NAME present_${kind}
                                                      OUTPUT_NAME tarnweave-${kind})
  add_library(tw_${kind} INTERFACE)
  target_link_libraries(tw_${kind} INTERFACE tw_present_${kind} tw_present_display tw_pace
                                             tw_present_input tw_convert ${platform})
  set_target_properties(tw_${kind} PROPERTIES EXPORT_NAME ${kind})
  add_library(Tarnweave::${kind} ALIAS tw_${kind})
  list(APPEND tw_presenters tw_${kind} tw_present_${kind})
endforeach()
if(tw_presenters)
  set_target_properties(tw_present_display PROPERTIES EXPORT_NAME present_display
                                                      OUTPUT_NAME tarnweave-present-display)
  # The schedule the pacing waits on.
  set_target_properties(tw_pace PROPERTIES EXPORT_NAME pace OUTPUT_NAME tarnweave-pace)
  list(APPEND tw_presenters tw_present_display tw_pace)
endif()
if(tw_platform)
  set_target_properties(${tw_platform} PROPERTIES EXPORT_NAME platform_${tw_driver}
                                                  OUTPUT_NAME tarnweave-platform-${tw_driver})
endif()
# The capture presenter writes files and needs no platform.
if(TARGET tw_present_capture)
  set_target_properties(tw_present_capture PROPERTIES EXPORT_NAME capture
                                                      OUTPUT_NAME tarnweave-capture)
  add_library(Tarnweave::capture ALIAS tw_present_capture)
  list(APPEND tw_presenters tw_present_capture)
endif()

# What every package carries, and says of itself.
set(CPACK_PACKAGE_NAME tarnweave)
set(CPACK_PACKAGE_VENDOR "The Tarnweave developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "software-rendered graphics demo with its drawing and presenting libraries")
set(CPACK_PACKAGE_VERSION ${TW_PACKAGE_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CHECKSUM SHA256)

# The Windows build's packages, the demo and the development kit, have rules of their own.
if(WIN32)
  include(${CMAKE_SOURCE_DIR}/cmake/windows-kit.cmake)
  return()
endif()
# The page's package: the libraries, the page's files and the CMake function that makes a page.
if(EMSCRIPTEN)
  include(${CMAKE_SOURCE_DIR}/cmake/web-package.cmake)
  return()
endif()

# What the install rules below do not name is for building programs of one's own: the -dev
# package's. The programs and their documents, and the shared libraries, name their packages.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME development)
foreach(header IN LISTS tw_public_headers)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${CMAKE_SOURCE_DIR}/${header}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tarnweave/${folder})
endforeach()
install(FILES ${tw_staged_include}/tarnweave/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tarnweave)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programs)

set(tw_installed tw_draw tw_convert tw_image tw_present_input ${tw_presenters})
if(tw_platform)
  list(APPEND tw_installed ${tw_platform})
endif()
install(TARGETS ${tw_installed} EXPORT TarnweaveTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
foreach(program IN ITEMS demo-windowed demo-fullscreen demo-capture)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
  endif()
endforeach()

# The CMake package. Each component finds only its own dependencies: draw, convert, image and
# capture need none, windowed and fullscreen what the driver names in its TW_PKG_CONFIG (SDL2,
# and Xlib and XRandR where the SDL driver uses them) through pkg-config. find_package(Tarnweave) without COMPONENTS asks for every component
# installed.
set(tw_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Tarnweave)
install(EXPORT TarnweaveTargets NAMESPACE Tarnweave:: DESTINATION ${tw_cmake_dir})
include(${CMAKE_SOURCE_DIR}/cmake/shared.cmake)
set(tw_components draw convert image)
foreach(kind IN ITEMS windowed fullscreen)
  if(TARGET tw_${kind})
    list(APPEND tw_components ${kind})
  endif()
endforeach()
# The driver's pkg-config modules, each PREFIX=MODULES as its PkgConfig::PREFIX target was
# found: the package finds them again, and the pkg-config files require them.
set(tw_platform_requires)
set(tw_platform_find)
if(tw_platform)
  get_target_property(tw_platform_needs ${tw_platform} TW_PKG_CONFIG)
  if(NOT tw_platform_needs)
    set(tw_platform_needs)
  endif()
  foreach(need IN LISTS tw_platform_needs)
    string(REGEX MATCH "^([^=]+)=(.*)$" need "${need}")
    string(APPEND tw_platform_requires " ${CMAKE_MATCH_2}")
    string(APPEND tw_platform_find [=[
    if(PkgConfig_FOUND AND NOT TARGET PkgConfig::]=] "${CMAKE_MATCH_1})
      pkg_check_modules(${CMAKE_MATCH_1} QUIET IMPORTED_TARGET ${CMAKE_MATCH_2})
    endif()
    if(NOT TARGET PkgConfig::${CMAKE_MATCH_1})
      continue()
    endif()
")
  endforeach()
  string(STRIP "${tw_platform_requires}" tw_platform_said)
endif()
if(TARGET tw_present_capture)
  list(APPEND tw_components capture)
endif()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/package/TarnweaveConfig.cmake @ONLY CONTENT [=[
# Tarnweave @TW_PACKAGE_VERSION@ (MIT licence): Tarnweave::draw, Tarnweave::convert,
# Tarnweave::image (PNG files, beside any presenter) and one target per presenter installed
# (Tarnweave::windowed, Tarnweave::fullscreen, Tarnweave::capture); link exactly one presenter. Components: @tw_components@. A component that is not installed, or
# whose dependencies are missing, is not found; so is one of another name. The static libraries
# are linked unless Tarnweave_SHARED is on, which gives the same targets over the shared ones.
set(_tarnweave_installed @tw_components@)
set(_tarnweave_asked ${Tarnweave_FIND_COMPONENTS})
if(NOT _tarnweave_asked)
  set(_tarnweave_asked ${_tarnweave_installed})
  foreach(_tarnweave_component IN LISTS _tarnweave_asked)
    set(Tarnweave_FIND_REQUIRED_${_tarnweave_component} TRUE)
  endforeach()
endif()
foreach(_tarnweave_component IN LISTS _tarnweave_asked)
  set(Tarnweave_${_tarnweave_component}_FOUND FALSE)
  if(NOT _tarnweave_component IN_LIST _tarnweave_installed)
    continue()
  endif()
  # The shared presenters name their own dependencies; the static ones need them found.
  if(NOT Tarnweave_SHARED AND (_tarnweave_component STREQUAL "windowed" OR
                               _tarnweave_component STREQUAL "fullscreen"))
    find_package(PkgConfig QUIET)
@tw_platform_find@  endif()
  set(Tarnweave_${_tarnweave_component}_FOUND TRUE)
endforeach()
foreach(_tarnweave_component IN LISTS _tarnweave_asked)
  if(NOT Tarnweave_${_tarnweave_component}_FOUND AND Tarnweave_FIND_REQUIRED_${_tarnweave_component})
    set(Tarnweave_FOUND FALSE)
    if(_tarnweave_component IN_LIST _tarnweave_installed)
      set(Tarnweave_NOT_FOUND_MESSAGE
          "Tarnweave's component ${_tarnweave_component} needs a dependency that is missing (@tw_platform_said@ through pkg-config for windowed and fullscreen; on Debian, the -dev packages that libtarnweave-dev depends on)")
    else()
      set(Tarnweave_NOT_FOUND_MESSAGE
          "Tarnweave has no component ${_tarnweave_component}; installed: ${_tarnweave_installed}")
    endif()
    return()
  endif()
endforeach()
# The same targets over the shared libraries: libtarnweave and one presenter's.
if(Tarnweave_SHARED)
  include("${CMAKE_CURRENT_LIST_DIR}/TarnweaveSharedTargets.cmake")
else()
  include("${CMAKE_CURRENT_LIST_DIR}/TarnweaveTargets.cmake")
endif()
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
  # A static library by its file name: beside a shared one of the same name -l would take that.
  if(NOT name MATCHES "-shared$")
    list(TRANSFORM libraries REPLACE "^(tarnweave.*)" ":lib\\1.a")
  endif()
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
tw_pkg_config(tarnweave-draw "Tarnweave's software drawing and text into images of any size (C, C++20)"
              "" tarnweave-draw)
tw_pkg_config(tarnweave-convert "Tarnweave's framebuffer row converters" "" tarnweave-convert)
tw_pkg_config(tarnweave-image "Tarnweave's PNG loading and saving, beside any presenter" ""
              tarnweave-image)
foreach(kind IN ITEMS windowed fullscreen)
  if(TARGET tw_${kind})
    # The platform's C++ runtime, for a C program (see above), and the drawing library the SDL
    # driver's chooser writes with.
    tw_pkg_config(tarnweave-${kind} "Tarnweave's ${kind} presenter on the ${tw_driver} driver"
                  "tarnweave-convert${tw_platform_requires}"
                  "tarnweave-${kind};tarnweave-present-display;tarnweave-pace;tarnweave-present-input;tarnweave-platform-${tw_driver};tarnweave-draw;stdc++")
  endif()
endforeach()
if(TARGET tw_present_capture)
  tw_pkg_config(tarnweave-capture "Tarnweave's presenter that writes frames as PNG files"
                "" "tarnweave-capture;tarnweave-present-input;tarnweave-image")
endif()
# The same names with -shared link the shared libraries: libtarnweave and a presenter's.
foreach(component IN ITEMS draw convert image)
  tw_pkg_config(tarnweave-${component}-shared "Tarnweave's ${component} library, shared" ""
                tarnweave)
endforeach()
foreach(kind IN ITEMS windowed fullscreen capture)
  if(TARGET tw_shared_tarnweave-${kind})
    tw_pkg_config(tarnweave-${kind}-shared "Tarnweave's ${kind} presenter, shared" ""
                  "tarnweave-${kind};tarnweave")
  endif()
endforeach()

# The packages of the install: cpack --preset native makes three .deb files (into /usr, split as
# packaging.cmake says) and a .tar.gz of everything.
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/cpack-generators.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(${CMAKE_SOURCE_DIR}/cmake/packaging.cmake)
set(CPACK_PACKAGE_CONTACT "${TW_PACKAGE_MAINTAINER}")
include(CPack)
