# The man page and the shell completions of tarvelo-cli, what `install` puts where a
# Debian system looks for them, and the .deb CPack makes of it:
#   cmake --preset release && cmake --build --preset release --target package
# (scripts/release.sh does this, and scripts/reproducible.sh twice). The package holds
# the CLI alone: no test, benchmark or library of this tree is installed.

# The time every generated file names: SOURCE_DATE_EPOCH when the caller sets it,
# otherwise the time of the last commit, so two builds of one commit agree.
set(TARVELO_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(TARVELO_SOURCE_DATE_EPOCH STREQUAL "" AND GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} RESULT_VARIABLE git_status
                  OUTPUT_VARIABLE TARVELO_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT git_status EQUAL 0)
    set(TARVELO_SOURCE_DATE_EPOCH "")
  endif()
endif()
if(NOT TARVELO_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  set(TARVELO_SOURCE_DATE_EPOCH 0)
endif()

# The man page, from its scdoc source, compressed as Debian keeps man pages. The build
# fails without scdoc (scripts/deps.sh installs it) rather than ship a package without one.
find_program(TARVELO_SCDOC scdoc REQUIRED)
find_program(TARVELO_GZIP gzip REQUIRED)
set(man_source ${CMAKE_SOURCE_DIR}/docs/tarvelo-cli.1.scd)
set(man_page ${CMAKE_BINARY_DIR}/packaging/tarvelo-cli.1)
add_custom_command(OUTPUT ${man_page} ${man_page}.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${TARVELO_SOURCE_DATE_EPOCH}
          sh -c "\"$0\" < \"$1\" > \"$2\" && \"$3\" -9 -n -c \"$2\" > \"$2.gz\""
          ${TARVELO_SCDOC} ${man_source} ${man_page} ${TARVELO_GZIP}
  DEPENDS ${man_source}
  COMMENT "Writing the man page tarvelo-cli.1"
  VERBATIM)
# The change log as Debian ships it beside the copyright: CHANGELOG.md in Debian's
# changelog form (its dates are the versions' own, so the file is the same every build).
find_program(TARVELO_PYTHON3 python3 REQUIRED)
set(changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
set(TARVELO_PACKAGE_MAINTAINER "Tarvelo developers <maintainers@users.noreply.c-seed-aa8ebdbb.example>")
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${TARVELO_PYTHON3} ${CMAKE_SOURCE_DIR}/packaging/debian_changelog.py ${CMAKE_SOURCE_DIR}/CHANGELOG.md
          tarvelo-cli ${TARVELO_PACKAGE_MAINTAINER} ${CMAKE_BINARY_DIR}/packaging/changelog
  COMMAND sh -c "\"$0\" -9 -n -c \"$1\" > \"$2\"" ${TARVELO_GZIP} ${CMAKE_BINARY_DIR}/packaging/changelog ${changelog_gz}
  DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/packaging/debian_changelog.py
  COMMENT "Writing the Debian changelog from CHANGELOG.md"
  VERBATIM)
add_custom_target(tarvelo_man_page ALL DEPENDS ${man_page} ${changelog_gz})

include(GNUInstallDirs)
install(TARGETS tarvelo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/completions/tarvelo-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME tarvelo-cli)
install(FILES ${CMAKE_SOURCE_DIR}/completions/_tarvelo-cli
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/zsh/vendor-completions)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${changelog_gz}
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tarvelo-cli)

# The Debian package. Its version is project(VERSION ...); its dependencies are what
# dpkg-shlibdeps finds the program needs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvelo-cli)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tarvelo developers")
set(CPACK_PACKAGE_CONTACT ${TARVELO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "update lists for self-updating Windows programs")
# CPack puts the summary above it as the first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "tarvelo-cli builds the update list of a release folder: every file's name
relative to a root, its block-wise MD5 feature digest and its size, as XML,
JSON, CSV or text. It compares two lists, checks a list for names a Windows
client cannot hold, verifies a folder against a list, and signs and checks
lists with minisign-compatible Ed25519 signatures. It also writes VF.dll, the
library a 32-bit or 64-bit Windows updater uses to compute the same digests.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded when an update first fetches a URL, so dpkg-shlibdeps cannot see it; 7.85 brought
# the protocol lists by name that the transfers set.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.85.0)")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR OFF)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
