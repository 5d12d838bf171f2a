# tarnweave_add_page(TARGET [FOLDER DIR] [TITLE TEXT] [HELP FILE] [ADDRESS FILE] [DATA FILE...])
#
# Makes an executable linked with Tarnweave::windowed a page of its own, built with emscripten:
# DIR (default: <the current binary folder>/TARGET-page) gets the page and nothing else:
# index.html, index.js, index.wasm, and beside them its start (start.js), its look (page.css),
# its icon (icon.svg) and, with ADDRESS, address.js; ready for any static host. The page needs
# no inline script or style, so that a host can serve it under
# "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'".
#   TITLE    the tab's title until the program's screen_open gives its own (default: TARGET)
#   HELP     a file of HTML for the line at the page's foot (default: none); its elements of
#            class "running" show while the program runs, "ended" once it has ended, "mouse" and
#            "no-mouse" for a visitor with a mouse or without one
#   ADDRESS  a script that takes the program's options from the page's address: it defines
#            pageAddress = {read: function(query) returning {args, problem, help}, options: the
#            text that says what the address takes}. Without it the program gets no arguments.
#   DATA     files the program reads beside itself: in its file system's top folder, which is
#            where a program whose argv[0] is "./this.program" finds them
#
# A faulty call is an error of the configure, which names it and goes on to the next call: an
# unknown argument, no such target, one that is no executable or is a page already, a FOLDER that
# holds the build folder, a HELP, ADDRESS or DATA file that is not there, a configure without
# emscripten.
#
# This file is found beside the page's own files (shell.html, start.js, page.css, icon.svg),
# installed or in the sources.

include_guard(GLOBAL)

# Debian's emscripten runs its JavaScript tools on the system's node, which finds their
# packages (acorn) only where Debian puts them; a page's link runs them.
find_path(TARNWEAVE_NODE_PATH acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
          DOC "Where node finds emscripten's JavaScript packages for a page's link")
mark_as_advanced(TARNWEAVE_NODE_PATH)

# Each fault in a call is reported and the call does nothing more, so that one configure names
# every faulty call.
macro(_tarnweave_page_refuse why)
  message(SEND_ERROR "tarnweave_add_page: ${why}")
  return()
endmacro()

function(tarnweave_add_page target)
  cmake_parse_arguments(PARSE_ARGV 1 page "" "FOLDER;TITLE;HELP;ADDRESS" "DATA")
  if(page_UNPARSED_ARGUMENTS)
    list(JOIN page_UNPARSED_ARGUMENTS " " unknown)
    _tarnweave_page_refuse("${target}: unknown arguments ${unknown}")
  endif()
  if(NOT EMSCRIPTEN)
    _tarnweave_page_refuse("${target}: a page is built with emscripten's toolchain (emcmake)")
  endif()
  if(NOT TARGET ${target})
    _tarnweave_page_refuse("there is no target ${target}")
  endif()
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "EXECUTABLE")
    _tarnweave_page_refuse("${target} is a ${type}, not an executable")
  endif()
  get_target_property(paged ${target} TARNWEAVE_PAGE)
  if(paged)
    _tarnweave_page_refuse("${target} is a page already, in ${paged}")
  endif()
  set(files ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}-page)
  if(DEFINED page_FOLDER)
    cmake_path(ABSOLUTE_PATH page_FOLDER BASE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
               NORMALIZE OUTPUT_VARIABLE folder)
    string(REGEX REPLACE "/$" "" folder "${folder}")
  endif()
  # The build's own files would be served with the page.
  cmake_path(IS_PREFIX folder "${CMAKE_BINARY_DIR}" NORMALIZE build_inside)
  if(build_inside)
    _tarnweave_page_refuse("${target}: the page's folder ${folder} holds the build's files")
  endif()
  foreach(file IN ITEMS HELP ADDRESS)
    if(DEFINED page_${file})
      cmake_path(ABSOLUTE_PATH page_${file} BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
      if(NOT EXISTS ${page_${file}})
        _tarnweave_page_refuse("${target}: there is no ${file} file ${page_${file}}")
      endif()
    endif()
  endforeach()
  set(data)
  foreach(file IN LISTS page_DATA)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS ${file} OR IS_DIRECTORY ${file})
      _tarnweave_page_refuse("${target}: there is no DATA file ${file}")
    endif()
    list(APPEND data ${file})
  endforeach()
  set_property(TARGET ${target} PROPERTY TARNWEAVE_PAGE ${folder})

  # The page's shell, with the program's title, help line and address script.
  set(TW_PAGE_TITLE ${target})
  if(DEFINED page_TITLE)
    set(TW_PAGE_TITLE ${page_TITLE})
  endif()
  string(REPLACE "&" "&amp;" TW_PAGE_TITLE "${TW_PAGE_TITLE}")
  string(REPLACE "<" "&lt;" TW_PAGE_TITLE "${TW_PAGE_TITLE}")
  string(REPLACE "\"" "&quot;" TW_PAGE_TITLE "${TW_PAGE_TITLE}")
  set(TW_PAGE_HELP "")
  if(DEFINED page_HELP)
    file(READ ${page_HELP} TW_PAGE_HELP)
    string(STRIP "${TW_PAGE_HELP}" TW_PAGE_HELP)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page_HELP})
  endif()
  set(TW_PAGE_ADDRESS "")
  set(copies ${files}/start.js ${files}/page.css ${files}/icon.svg)
  if(DEFINED page_ADDRESS)
    set(TW_PAGE_ADDRESS "<script src=\"address.js\"></script>\n")
  endif()
  set(shell ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}-page/shell.html)
  configure_file(${files}/shell.html ${shell} @ONLY)

  # The page's three files from the link, in the folder alone: "$<1:>" keeps a multi-config
  # generator from adding a folder of the configuration's name.
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX .html
                                             RUNTIME_OUTPUT_DIRECTORY "$<1:${folder}>")
  target_link_options(${target} PRIVATE "SHELL:--shell-file ${shell}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${shell})
  # The data goes into the program itself (index.wasm), so that the page stays its own files.
  foreach(file IN LISTS data)
    cmake_path(GET file FILENAME name)
    target_link_options(${target} PRIVATE "SHELL:--embed-file ${file}@/${name}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${file})
  endforeach()
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${copies} ${folder}
                     VERBATIM)
  if(DEFINED page_ADDRESS)
    add_custom_command(TARGET ${target} POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page_ADDRESS}
                               ${folder}/address.js
                       VERBATIM)
  endif()
  if(TARNWEAVE_NODE_PATH)
    foreach(language IN ITEMS C CXX)
      set_property(TARGET ${target} PROPERTY ${language}_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env
                                             NODE_PATH=${TARNWEAVE_NODE_PATH})
    endforeach()
  endif()
endfunction()
