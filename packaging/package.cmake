# The Debian package, built with `cpack -G DEB` in the release build.
#
# CPack installs two components into the package: "Unspecified" (everything
# that a plain install gets but the manual page) and "debian", which holds the
# compressed manual page, the copyright file, the changelog and the lintian
# override for the static binary. The "debian"
# component is left out of a plain `cmake --install`, which installs the
# manual page uncompressed (component "plain") instead.

set(P2F_DEBIAN_STAGE ${CMAKE_BINARY_DIR}/debian-files)
add_custom_command(
  OUTPUT ${P2F_DEBIAN_STAGE}/p2f-cli.1.gz ${P2F_DEBIAN_STAGE}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${P2F_DEBIAN_STAGE}
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/docs/p2f-cli.1 > ${P2F_DEBIAN_STAGE}/p2f-cli.1.gz
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${P2F_DEBIAN_STAGE}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/p2f-cli.1 ${PROJECT_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(p2f_debian_files ALL
  DEPENDS ${P2F_DEBIAN_STAGE}/p2f-cli.1.gz ${P2F_DEBIAN_STAGE}/changelog.gz)
install(FILES ${P2F_DEBIAN_STAGE}/p2f-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${P2F_DEBIAN_STAGE}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME p2f-cli
        COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME p2f-cli)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "p2f-cli developers")
set(CPACK_PACKAGE_CONTACT "p2f-cli developers <p2f-cli@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "check a command line against a fixed command schema")
set(CPACK_PACKAGE_DESCRIPTION
    "p2f-cli checks its argument vector against a fixed command schema, a root
command with one subcommand p2f and its one boolean option, and answers with
exactly one of: the record line on standard output, a help text, an empty
version line, or a failure report on standard error with exit status 255.
It reads no files, no environment and no network.")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps decides the run-time dependencies: none for a static binary.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
