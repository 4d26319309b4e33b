# Installing veltrane like a package: the program, the completion files each shell loads by
# itself, the Markdown manual and the manual pages, all made from the built program and its
# command tree, with the copyright file and the changelog; and a .deb of them (cpack -G DEB).
include(GNUInstallDirs)

set(VELTRANE_SHARE_OUT ${CMAKE_CURRENT_BINARY_DIR}/share)
set(VELTRANE_COMPLETIONS
  ${VELTRANE_SHARE_OUT}/bash-completion/completions/veltrane
  ${VELTRANE_SHARE_OUT}/zsh/vendor-completions/_veltrane
  ${VELTRANE_SHARE_OUT}/fish/vendor_completions.d/veltrane.fish)
add_custom_command(
  OUTPUT ${VELTRANE_COMPLETIONS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELTRANE_SHARE_OUT}/bash-completion/completions
    ${VELTRANE_SHARE_OUT}/zsh/vendor-completions ${VELTRANE_SHARE_OUT}/fish/vendor_completions.d
  COMMAND veltrane completion bash > ${VELTRANE_SHARE_OUT}/bash-completion/completions/veltrane
  COMMAND veltrane completion zsh > ${VELTRANE_SHARE_OUT}/zsh/vendor-completions/_veltrane
  COMMAND veltrane completion fish > ${VELTRANE_SHARE_OUT}/fish/vendor_completions.d/veltrane.fish
  DEPENDS veltrane
  COMMENT "Writing the shell completion files")

# The manual's pages carry the date of the build; the directory is written anew each time.
set(VELTRANE_MANUAL_OUT ${VELTRANE_SHARE_OUT}/doc/veltrane)
set(VELTRANE_MANUAL_STAMP ${CMAKE_CURRENT_BINARY_DIR}/manual.stamp)
add_custom_command(
  OUTPUT ${VELTRANE_MANUAL_STAMP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VELTRANE_MANUAL_OUT}
  COMMAND veltrane docs generate --dir ${VELTRANE_MANUAL_OUT}
  COMMAND ${CMAKE_COMMAND} -E touch ${VELTRANE_MANUAL_STAMP}
  DEPENDS veltrane
  COMMENT "Writing the Markdown manual")

# The manual pages, gzipped as Debian keeps them, dated like the source: the commit's day, or
# today's outside a checkout.
add_executable(veltrane_man_pages tools/man_pages/man_pages.cpp)
target_link_libraries(veltrane_man_pages PRIVATE veltrane_lib ${VELTRANE_LINK_LIBRARIES})
if(VELTRANE_SOURCE_DATE MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]")
  string(SUBSTRING "${VELTRANE_SOURCE_DATE}" 0 10 VELTRANE_MAN_DATE)
else()
  string(TIMESTAMP VELTRANE_MAN_DATE "%Y-%m-%d" UTC)
endif()
set(VELTRANE_MAN_OUT ${VELTRANE_SHARE_OUT}/man/man1)
set(VELTRANE_MAN_STAMP ${CMAKE_CURRENT_BINARY_DIR}/man.stamp)
add_custom_command(
  OUTPUT ${VELTRANE_MAN_STAMP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VELTRANE_MAN_OUT}
  COMMAND veltrane_man_pages ${VELTRANE_MAN_OUT} ${VELTRANE_MAN_DATE}
  COMMAND sh -c "gzip -9n '${VELTRANE_MAN_OUT}'/*.1"
  COMMAND ${CMAKE_COMMAND} -E touch ${VELTRANE_MAN_STAMP}
  DEPENDS veltrane_man_pages
  COMMENT "Writing the manual pages")

# What Debian asks of every package's documentation: the copyright file as it is, the changelog
# gzipped.
set(VELTRANE_CHANGELOG_OUT ${VELTRANE_SHARE_OUT}/changelog.gz)
add_custom_command(
  OUTPUT ${VELTRANE_CHANGELOG_OUT}
  COMMAND gzip -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog > ${VELTRANE_CHANGELOG_OUT}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog")

# The .deb's dependencies on the libraries the program links (see cmake/cpack_project.cmake).
set(VELTRANE_SHLIB_DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/shlib-depends.txt)
find_program(VELTRANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VELTRANE_DPKG_SHLIBDEPS)
  add_custom_command(
    OUTPUT ${VELTRANE_SHLIB_DEPENDS}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:veltrane> -DOUTPUT=${VELTRANE_SHLIB_DEPENDS}
      -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/shlib_depends.cmake
    DEPENDS veltrane ${CMAKE_CURRENT_SOURCE_DIR}/cmake/shlib_depends.cmake
    COMMENT "Finding the package's library dependencies")
  set(VELTRANE_SHLIB_DEPENDS_OUT ${VELTRANE_SHLIB_DEPENDS})
endif()

add_custom_target(veltrane_share ALL
  DEPENDS ${VELTRANE_COMPLETIONS} ${VELTRANE_MANUAL_STAMP} ${VELTRANE_MAN_STAMP} ${VELTRANE_CHANGELOG_OUT}
    ${VELTRANE_SHLIB_DEPENDS_OUT})

install(TARGETS veltrane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VELTRANE_SHARE_OUT}/bash-completion/completions/veltrane
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${VELTRANE_SHARE_OUT}/zsh/vendor-completions/_veltrane
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${VELTRANE_SHARE_OUT}/fish/vendor_completions.d/veltrane.fish
  DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
install(DIRECTORY ${VELTRANE_MANUAL_OUT}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/veltrane)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/copyright ${VELTRANE_CHANGELOG_OUT}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/veltrane)
install(DIRECTORY ${VELTRANE_MAN_OUT}/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME veltrane)
set(CPACK_PACKAGE_VERSION ${VELTRANE_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Command-line client for the Veltrane CMS API")
set(CPACK_PACKAGE_DESCRIPTION "veltrane signs in to a Veltrane CMS service, keeps the token in the
desktop's secret store (GNOME Keyring, KWallet or pass) and works with the
service's sites, posts and media from the command line or from scripts.
Every operation of the service's API is also a command of its own, and any
request can be sent as it is.

Answers print as a table, as JSON or as YAML. Several profiles keep the
settings of several services apart. Completion for bash, zsh, fish and
PowerShell and a manual page for every command come with it.")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The program goes into the package without its symbols.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "veltrane developers <veltrane@example.invalid>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/cpack_project.cmake)
set(CPACK_VELTRANE_SHLIB_DEPENDS_FILE ${VELTRANE_SHLIB_DEPENDS})
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-keyring | kwalletmanager | pass, bash-completion")
include(CPack)
