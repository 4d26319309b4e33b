# Read by cpack as it makes a package. The .deb depends on the libraries the program loads when it
# first needs them, and on what the build found for those it links (cpack's own scan of every
# packaged file would take half a minute).
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4, libsystemd0")
  if(EXISTS "${CPACK_VELTRANE_SHLIB_DEPENDS_FILE}")
    file(READ "${CPACK_VELTRANE_SHLIB_DEPENDS_FILE}" linked)
    if(NOT linked STREQUAL "")
      string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${linked}")
    endif()
  endif()
endif()
