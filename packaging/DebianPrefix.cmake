# Read by cpack. The header's link and the postinst name the configured prefix, and a Debian
# package installs into /usr: a package of a build for another prefix would point them at files
# it does not have.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "a Debian package needs a build configured with "
    "-DCMAKE_INSTALL_PREFIX=/usr; this one has ${CPACK_PACKAGING_INSTALL_PREFIX}")
endif()
