# The web build's package (cmake --install build/web): the headers, the libraries in
# WebAssembly, the CMake package Tarnweave with the components draw, convert, image and windowed
# (the windowed presenter over the page), the page's own files with tarnweave_add_page beside
# them in share/tarnweave/page, the demo's page ready to serve in share/tarnweave/demo, and the
# licence; cpack --preset web makes a .tar.gz of it. Included by library.cmake for emscripten.

# The capture presenter writes files through node, which a page has not: it stays out.
install(DIRECTORY ${tw_staged_include}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        PATTERN capture.h EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

set_target_properties(tw_platform_web PROPERTIES EXPORT_NAME platform_web
                                                 OUTPUT_NAME tarnweave-platform-web)
set(tw_web_installed ${tw_presenters})
list(REMOVE_ITEM tw_web_installed tw_present_capture)
install(TARGETS tw_draw tw_convert tw_image tw_present_input ${tw_web_installed} tw_platform_web
        EXPORT TarnweaveTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})

set(tw_page_files shell.html page.js start.js page.css icon.svg page.cmake)
list(TRANSFORM tw_page_files PREPEND ${CMAKE_SOURCE_DIR}/platform/web/)
install(FILES ${tw_page_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/tarnweave/page)
if(TARGET demo-windowed)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/page/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tarnweave/demo)
endif()

# The CMake package: every component needs nothing beyond emscripten, and the page's function
# comes with it.
set(tw_web_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Tarnweave)
file(RELATIVE_PATH tw_cmake_to_page /${tw_web_cmake_dir} /${CMAKE_INSTALL_DATADIR}/tarnweave/page)
install(EXPORT TarnweaveTargets NAMESPACE Tarnweave:: DESTINATION ${tw_web_cmake_dir})
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/package/TarnweaveConfig.cmake @ONLY CONTENT [=[
# Tarnweave @TW_PACKAGE_VERSION@ (MIT licence) for the page: WebAssembly through emscripten.
# Tarnweave::draw, Tarnweave::convert, Tarnweave::image and Tarnweave::windowed, whose programs
# tarnweave_add_page(TARGET ...) makes pages of their own (page.cmake, beside the page's files).
# Components: draw convert image windowed; one of another name is not found.
set(_tarnweave_installed draw convert image windowed)
if(NOT EMSCRIPTEN)
  set(Tarnweave_FOUND FALSE)
  set(Tarnweave_NOT_FOUND_MESSAGE
      "this Tarnweave is built for the page: configure with emscripten's toolchain (emcmake cmake)")
  return()
endif()
foreach(_tarnweave_component IN LISTS Tarnweave_FIND_COMPONENTS)
  if(_tarnweave_component IN_LIST _tarnweave_installed)
    set(Tarnweave_${_tarnweave_component}_FOUND TRUE)
  else()
    set(Tarnweave_${_tarnweave_component}_FOUND FALSE)
    if(Tarnweave_FIND_REQUIRED_${_tarnweave_component})
      set(Tarnweave_FOUND FALSE)
      set(Tarnweave_NOT_FOUND_MESSAGE
          "Tarnweave for the page has no component ${_tarnweave_component}; installed: ${_tarnweave_installed}")
      return()
    endif()
  endif()
endforeach()
include("${CMAKE_CURRENT_LIST_DIR}/TarnweaveTargets.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/@tw_cmake_to_page@/page.cmake")
]=])
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/TarnweaveConfigVersion.cmake
                                 VERSION ${TW_PACKAGE_VERSION} COMPATIBILITY SameMinorVersion)
# The build's package folder holds the two files alone.
install(DIRECTORY ${CMAKE_BINARY_DIR}/package/ DESTINATION ${tw_web_cmake_dir})

set(CPACK_GENERATOR TGZ)
set(CPACK_SYSTEM_NAME web)
include(CPack)
