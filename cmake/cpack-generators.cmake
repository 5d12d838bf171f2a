# Read by cpack once per generator: the .deb installs into /usr, an archive holds the install's
# own folders (bin/, include/, lib/, share/) under its top folder.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  # Each .deb's own description begins with its summary; the project's would come before it.
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
else()
  set(CPACK_PACKAGING_INSTALL_PREFIX /)
endif()
