# What a distribution asks of the package beyond the install itself: the programs' manual pages
# (installed by cmake --install too), and for the .deb files a copyright file in Debian's
# machine-readable form and a changelog in each, a maintainer and stripped programs. The .deb is
# three, one per install component, named by Debian's rules: tarnweave (programs), the shared
# libraries in libtarnweave0 (libraries), and libtarnweave-dev (development: headers, static
# libraries, the shared libraries' link names, the CMake package and the pkg-config files),
# which depends on what those ask for. Included by library.cmake before CPack.

set(TW_PACKAGE_MAINTAINER "The Tarnweave developers <developers@tarnweave.invalid>"
    CACHE STRING "The maintainer the packages name, as NAME <ADDRESS>")

# gzip -n: no name or time stamp inside, so that the same sources give the same package.
find_program(TW_GZIP gzip REQUIRED)
set(tw_man_pages)
foreach(program IN ITEMS demo-windowed demo-fullscreen demo-capture)
  if(TARGET ${program})
    set(page ${CMAKE_BINARY_DIR}/package/man/${program}.1)
    configure_file(${CMAKE_SOURCE_DIR}/docs/man/${program}.1 ${page} @ONLY)
    add_custom_command(OUTPUT ${page}.gz COMMAND ${TW_GZIP} -9nkf ${page} DEPENDS ${page}
                       COMMENT "Compressing the manual page of ${program}")
    list(APPEND tw_man_pages ${page}.gz)
  endif()
endforeach()
add_custom_target(tw_manual_pages ALL DEPENDS ${tw_man_pages})
install(FILES ${tw_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)

configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/package/changelog
               @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/changelog.gz
                   COMMAND ${TW_GZIP} -9nkf ${CMAKE_BINARY_DIR}/package/changelog
                   DEPENDS ${CMAKE_BINARY_DIR}/package/changelog)
add_custom_target(tw_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/package/changelog.gz)

set(tw_deb_programs tarnweave)
set(tw_deb_libraries libtarnweave${PROJECT_VERSION_MAJOR})
set(tw_deb_development libtarnweave-dev)
foreach(component IN ITEMS programs libraries development)
  install(FILES ${CMAKE_BINARY_DIR}/package/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${tw_deb_${component}}
          COMPONENT ${component})
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${tw_deb_${component}})
endforeach()
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs libraries development)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# Each description's first line is its summary.
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION
    "software-rendered graphics demo with three presenters
The programs demo-windowed (in a window), demo-fullscreen (the whole
screen) and demo-capture (PNG files, no display needed) draw the same
animated wire-frame scene in software. MIT licence.")
set(CPACK_DEBIAN_LIBRARIES_DESCRIPTION
    "software drawing and framebuffer presenting libraries
The shared libraries of Tarnweave: libtarnweave (drawing, text, row
converters, PNG files) and one library per presenter, windowed,
fullscreen and capture. MIT licence.")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "software drawing and framebuffer presenting libraries (development)
Headers, static libraries, the shared libraries' link names, a CMake
package (Tarnweave) and pkg-config files (tarnweave-draw and the others,
static; the same names with -shared for the shared libraries), for
programs in C and C++. MIT licence.")
# The shared libraries' dependencies are read off them, and the package says which it holds.
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# ldconfig runs from the trigger, not from the maintainer scripts CPack writes for it.
file(WRITE ${CMAKE_BINARY_DIR}/package/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/package/triggers)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/deb-control.cmake)
# The -dev package needs what its .pc files require and its CMake package looks for:
# pkg-config itself, the -dev packages of the modules the presenters require (sdl2 and the
# platform's own) and the C++ runtime that their static libraries name.
set(tw_deb_dev_depends "${tw_deb_libraries} (= ${TW_PACKAGE_VERSION})" "pkgconf | pkg-config")
if(TARGET tw_windowed OR TARGET tw_fullscreen)
  set(tw_deb_of_sdl2 libsdl2-dev)
  set(tw_deb_of_x11 libx11-dev)
  set(tw_deb_of_xext libxext-dev)
  set(tw_deb_of_xrandr libxrandr-dev)
  set(tw_deb_of_wayland-client libwayland-dev)
  string(REPLACE " " ";" tw_deb_modules "${tw_platform_said}")
  foreach(module IN LISTS tw_deb_modules)
    if(NOT tw_deb_of_${module})
      message(WARNING "libtarnweave-dev: no Debian package known for the pkg-config module ${module}")
    endif()
    list(APPEND tw_deb_dev_depends ${tw_deb_of_${module}})
  endforeach()
  string(REGEX MATCH "^[0-9]+" tw_cxx_major ${CMAKE_CXX_COMPILER_VERSION})
  list(APPEND tw_deb_dev_depends "libstdc++-${tw_cxx_major}-dev | libstdc++-dev")
endif()
list(JOIN tw_deb_dev_depends ", " CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS)

# Stripping leaves the static libraries whole; their debugging information goes, as Debian's
# packages strip it (deterministically: the same sources give the same archives).
foreach(library IN LISTS tw_installed)
  get_target_property(type ${library} TYPE)
  if(type STREQUAL STATIC_LIBRARY AND CMAKE_STRIP)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug --enable-deterministic-archives
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${library}>\"
    COMMAND_ERROR_IS_FATAL ANY)
endif()" COMPONENT development)
  endif()
endforeach()

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TW_PACKAGE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
