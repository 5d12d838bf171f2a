# Run by cpack after it has made the .deb files (CPACK_POST_BUILD_SCRIPTS), for what CPack cannot
# say itself. The shared libraries and the -dev package are Multi-Arch: same, so that the
# libraries of several architectures install side by side in their multiarch folders. The shared
# libraries' package leaves ldconfig to its trigger, as Debian's packages do, so the maintainer
# scripts that CPack writes to call it are taken out. Each package changed gets its checksum anew.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "/(${CPACK_DEBIAN_LIBRARIES_PACKAGE_NAME}|${CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME})_[^/]*\\.deb$")
    continue()
  endif()
  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  file(READ ${tree}/DEBIAN/control control)
  string(REGEX REPLACE "(Architecture: [^\n]*\n)" "\\1Multi-Arch: same\n" control "${control}")
  file(WRITE ${tree}/DEBIAN/control "${control}")
  file(REMOVE ${tree}/DEBIAN/postinst ${tree}/DEBIAN/postrm)
  execute_process(COMMAND dpkg-deb --root-owner-group --build ${tree} ${package}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
  if(EXISTS ${package}.sha256)
    file(SHA256 ${package} sum)
    get_filename_component(name ${package} NAME)
    file(WRITE ${package}.sha256 "${sum}  ${name}\n")
  endif()
endforeach()
