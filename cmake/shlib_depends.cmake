# Writes to OUTPUT what the shared libraries PROGRAM links make its Debian package depend on, as
# dpkg-shlibdeps finds it ("libc6 (>= 2.36)").
# Usage: cmake -DPROGRAM=path -DOUTPUT=path -P shlib_depends.cmake
set(work "${OUTPUT}.d")
file(REMOVE_RECURSE "${work}")
# dpkg-shlibdeps reads a package's debian/control; an empty one will do.
file(MAKE_DIRECTORY "${work}/debian")
file(WRITE "${work}/debian/control" "")
execute_process(
  COMMAND dpkg-shlibdeps --ignore-missing-info -O "${PROGRAM}"
  WORKING_DIRECTORY "${work}"
  OUTPUT_VARIABLE found ERROR_VARIABLE complaint RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE "${work}")
if(failed OR NOT found MATCHES "^shlibs:Depends=")
  message(FATAL_ERROR "dpkg-shlibdeps ${PROGRAM}: ${complaint}")
endif()
string(REGEX REPLACE "^shlibs:Depends=([^\n]*).*" "\\1" depends "${found}")
file(WRITE "${OUTPUT}" "${depends}")
