# Run by cpack after it has made the .deb files (CPACK_POST_BUILD_SCRIPTS): the shared libraries'
# package leaves ldconfig to its trigger, as Debian's packages do, so the maintainer scripts that
# CPack writes to call it are taken out again, and the package's checksum made anew.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "/${CPACK_DEBIAN_LIBRARIES_PACKAGE_NAME}_[^/]*\\.deb$")
    continue()
  endif()
  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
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
