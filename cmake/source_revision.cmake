# The revision and the date that "veltrane version" names: VELTRANE_COMMIT and VELTRANE_DATE when
# they are set, else those of the git checkout the source is (the abbreviated commit, and its
# committer date in UTC as RFC 3339), else "none" and "unknown". CMake runs again when the
# checkout's HEAD moves, so the build never names an older commit than it was built from.
set(VELTRANE_SOURCE_COMMIT "${VELTRANE_COMMIT}")
set(VELTRANE_SOURCE_DATE "${VELTRANE_DATE}")

# var keeps its value unless it is empty.
macro(veltrane_default var value)
  if(${var} STREQUAL "")
    set(${var} "${value}")
  endif()
endmacro()

function(veltrane_git out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0
      ${GIT_EXECUTABLE} -c safe.directory=${CMAKE_CURRENT_SOURCE_DIR} -C ${CMAKE_CURRENT_SOURCE_DIR} ${ARGN}
    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(failed)
    set(value "")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

if(VELTRANE_SOURCE_COMMIT STREQUAL "" OR VELTRANE_SOURCE_DATE STREQUAL "")
  find_package(Git QUIET)
  set(top "")
  if(GIT_FOUND)
    veltrane_git(top rev-parse --show-toplevel)
  endif()
  # Only a checkout of this source: a tarball unpacked inside some other repository is none.
  file(REAL_PATH "${CMAKE_CURRENT_SOURCE_DIR}" source)
  if(NOT top STREQUAL "")
    file(REAL_PATH "${top}" top)
  endif()
  if(top STREQUAL source)
    veltrane_git(commit rev-parse --short HEAD)
    veltrane_git(date show -s --format=%cd --date=format-local:%Y-%m-%dT%H:%M:%SZ HEAD)
    veltrane_git(git_dir rev-parse --absolute-git-dir)
    veltrane_git(common_dir rev-parse --path-format=absolute --git-common-dir)
    veltrane_git(branch symbolic-ref -q HEAD)
    foreach(file "${git_dir}/HEAD" "${common_dir}/${branch}" "${common_dir}/packed-refs")
      if(EXISTS "${file}" AND NOT IS_DIRECTORY "${file}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
      endif()
    endforeach()
    veltrane_default(VELTRANE_SOURCE_COMMIT "${commit}")
    veltrane_default(VELTRANE_SOURCE_DATE "${date}")
  endif()
endif()
veltrane_default(VELTRANE_SOURCE_COMMIT none)
veltrane_default(VELTRANE_SOURCE_DATE unknown)
