# What a distribution asks of the package beyond the install itself: the programs' manual pages
# (installed by cmake --install too), and for the .deb a copyright file in Debian's
# machine-readable form, a changelog, a maintainer and stripped programs. Included by
# library.cmake before CPack.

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
install(FILES ${tw_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/package/changelog
               @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/changelog.gz
                   COMMAND ${TW_GZIP} -9nkf ${CMAKE_BINARY_DIR}/package/changelog
                   DEPENDS ${CMAKE_BINARY_DIR}/package/changelog)
add_custom_target(tw_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/package/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/package/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TW_PACKAGE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
