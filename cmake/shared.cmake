# The shared libraries beside the static ones, each with a soname, made of the static libraries'
# own position-independent objects: libtarnweave holds the drawing library, the converters and
# the image library; each presenter's library holds the presenter and everything beneath it that
# libtarnweave does not, down to the platform, and needs libtarnweave. A program links
# libtarnweave and one presenter's library. Installed with their own CMake export set, which
# TarnweaveConfig.cmake reads when Tarnweave_SHARED is on. Included by library.cmake after the
# static libraries' install rules.

set(tw_shared_base tw_draw tw_convert tw_image)
set(tw_shared_dir ${CMAKE_BINARY_DIR}/shared)

# tw_shared(NAME PART...): libNAME.so.MAJOR of the parts' objects. The parts' static libraries
# are linked too, for what they need (SDL2, the system's libraries); what they hold is in the
# objects already, and libtarnweave comes first, so that their copies of its parts go unused.
function(tw_shared name)
  set(target tw_shared_${name})
  add_library(${target} SHARED)
  if(NOT name STREQUAL tarnweave)
    target_link_libraries(${target} PUBLIC tw_shared_tarnweave)
    # Found beside it under any prefix, for a program's own run path is not asked for it.
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "\$ORIGIN")
  endif()
  foreach(part IN LISTS ARGN)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${part}>)
  endforeach()
  target_link_libraries(${target} PRIVATE ${ARGN})
  set_target_properties(
    ${target} PROPERTIES OUTPUT_NAME ${name} VERSION ${TW_PACKAGE_VERSION}
                         SOVERSION ${PROJECT_VERSION_MAJOR} LINKER_LANGUAGE CXX
                         LIBRARY_OUTPUT_DIRECTORY ${tw_shared_dir})
  # Every symbol a part needs is in the library or in one it names.
  if(NOT TW_SANITIZE)
    target_link_options(${target} PRIVATE LINKER:--no-undefined)
  endif()
endfunction()

tw_shared(tarnweave ${tw_shared_base})
target_include_directories(tw_shared_tarnweave INTERFACE
                           $<BUILD_INTERFACE:${tw_staged_include}>
                           $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(tw_shared_tarnweave INTERFACE cxx_std_20)
set_target_properties(tw_shared_tarnweave PROPERTIES EXPORT_NAME tarnweave)
set(tw_shared_installed tw_shared_tarnweave)
# The component targets of the static package, here all libtarnweave.
foreach(component IN ITEMS draw convert image)
  add_library(tw_shared_${component} INTERFACE)
  target_link_libraries(tw_shared_${component} INTERFACE tw_shared_tarnweave)
  set_target_properties(tw_shared_${component} PROPERTIES EXPORT_NAME ${component})
  list(APPEND tw_shared_installed tw_shared_${component})
endforeach()
# A presenter's parts are what its static target links, but libtarnweave's.
foreach(kind IN ITEMS windowed fullscreen capture)
  if(kind STREQUAL capture AND TARGET tw_present_capture)
    set(parts tw_present_capture)
    get_target_property(below tw_present_capture LINK_LIBRARIES)
  elseif(TARGET tw_${kind})
    set(parts)
    get_target_property(below tw_${kind} INTERFACE_LINK_LIBRARIES)
  else()
    continue()
  endif()
  foreach(part IN LISTS below)
    if(TARGET ${part} AND NOT part IN_LIST tw_shared_base)
      list(APPEND parts ${part})
    endif()
  endforeach()
  tw_shared(tarnweave-${kind} ${parts})
  set(target tw_shared_tarnweave-${kind})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${kind})
  list(APPEND tw_shared_installed ${target})
endforeach()

# Read, not run: a shared library's mode is 644 in Debian's layout; the unversioned name is for
# linking, and goes with the headers.
install(TARGETS ${tw_shared_installed} EXPORT TarnweaveSharedTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libraries
                NAMELINK_COMPONENT development
                PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(EXPORT TarnweaveSharedTargets NAMESPACE Tarnweave:: DESTINATION ${tw_cmake_dir}
        COMPONENT development)
