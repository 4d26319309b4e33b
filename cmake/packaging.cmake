# Installing veltrane like a package: the program, the completion files each shell loads by
# itself, and the Markdown manual, all made from the built program; and a .deb of them (cpack -G DEB).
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
add_custom_target(veltrane_share ALL DEPENDS ${VELTRANE_COMPLETIONS} ${VELTRANE_MANUAL_STAMP})

install(TARGETS veltrane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VELTRANE_SHARE_OUT}/bash-completion/completions/veltrane
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${VELTRANE_SHARE_OUT}/zsh/vendor-completions/_veltrane
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${VELTRANE_SHARE_OUT}/fish/vendor_completions.d/veltrane.fish
  DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
install(DIRECTORY ${VELTRANE_MANUAL_OUT}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/veltrane)

set(CPACK_PACKAGE_NAME veltrane)
set(CPACK_PACKAGE_VERSION ${VELTRANE_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Command-line client for the Veltrane CMS API")
set(CPACK_PACKAGE_CONTACT "veltrane developers <veltrane@example.invalid>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded when first needed rather than linked, so the library scan does not see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4, libsystemd0")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-keyring | kwalletmanager | pass, bash-completion")
include(CPack)
