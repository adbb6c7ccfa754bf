# The Debian package (cpack -G DEB in a Linux build, or scripts/release.sh):
# tessarin_<version>_amd64.deb with the program in /usr/games (where Debian keeps games), its
# data in /usr/share/tessarin, the desktop entry, the icons, the manual page, the changelog and
# the copyright file. The libraries it needs are read from the program by dpkg-shlibdeps
# (package dpkg-dev); only what no binary shows is named here: the font the labels are drawn
# with, found through fontconfig, and the opener of the home page.

set(TESSARIN_PACKAGE_MAINTAINER "Tessarin developers <tessarin@example.org>" CACHE STRING
    "Maintainer of the Debian package (also the changelog's signer)")

# The changelog's newest entry names the version the package gets: a forgotten entry stops the
# configure step instead of shipping a changelog that belongs to another version.
set(changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
file(STRINGS ${changelog} newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^tessarin \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "${changelog} begins with '${newest}': add an entry for version "
        "${PROJECT_VERSION} on top")
endif()

# Compressed the way Debian wants them: gzip -9 without a name or time stamp, so equal sources
# give equal files.
find_program(TESSARIN_GZIP gzip REQUIRED)
set(docs ${PROJECT_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/tessarin.6.in ${docs}/tessarin.6 @ONLY)
add_custom_command(OUTPUT ${docs}/changelog.gz
    COMMAND ${TESSARIN_GZIP} -9n -c ${changelog} > ${docs}/changelog.gz
    DEPENDS ${changelog} VERBATIM)
add_custom_command(OUTPUT ${docs}/tessarin.6.gz
    COMMAND ${TESSARIN_GZIP} -9n -c ${docs}/tessarin.6 > ${docs}/tessarin.6.gz
    DEPENDS ${docs}/tessarin.6 VERBATIM)
add_custom_target(tessarin_docs ALL DEPENDS ${docs}/changelog.gz ${docs}/tessarin.6.gz)

install(FILES ${docs}/tessarin.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${docs}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tessarin)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessarin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "board game of taking stones on an 8 x 8 board")
set(CPACK_PACKAGE_DESCRIPTION "Tessarin is a board game for one player against the computer or for two
players. 63 stones valued -11 to 11 lie on an 8 x 8 board; player 1 moves
the pointer along its row, player 2 along its column, and the player to move
takes the stone under the pointer and adds its value to their score.
.
The game scales sharply to large screens, plays full screen, and shows the
players' names in any script.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TESSARIN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
# ca-certificates: the authorities that a wss:// server's certificate is checked against.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianGames.cmake)
include(CPack)
