# The server's Debian package, beside the game's (cpack --config CPackServerConfig.cmake in a
# Linux build, or scripts/release.sh): tessarin-server_<version>_<arch>.deb with the program in
# /usr/sbin, its settings in /etc/tessarin/server.conf (a conffile), the systemd unit and the
# maintainer scripts that enable and start it, the manual page, the changelog and the copyright
# file. Its files form the install component "server", which a plain `cmake --install` and the
# game's package leave out; their places are given from the root (the package's prefix is /),
# since the settings lie in /etc, outside any prefix.

set(server_packaging ${PROJECT_SOURCE_DIR}/packaging/server)

# As for the game: the changelog's newest entry names the version the package gets.
set(server_changelog ${server_packaging}/changelog)
file(STRINGS ${server_changelog} newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^tessarin-server \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "${server_changelog} begins with '${newest}': add an entry for version "
        "${PROJECT_VERSION} on top")
endif()

set(server_docs ${PROJECT_BINARY_DIR}/packaging/server)
configure_file(${server_packaging}/tessarin-server.8.in ${server_docs}/tessarin-server.8 @ONLY)
add_custom_command(OUTPUT ${server_docs}/changelog.gz
    COMMAND ${TESSARIN_GZIP} -9n -c ${server_changelog} > ${server_docs}/changelog.gz
    DEPENDS ${server_changelog} VERBATIM)
add_custom_command(OUTPUT ${server_docs}/tessarin-server.8.gz
    COMMAND ${TESSARIN_GZIP} -9n -c ${server_docs}/tessarin-server.8
        > ${server_docs}/tessarin-server.8.gz
    DEPENDS ${server_docs}/tessarin-server.8 VERBATIM)
add_custom_target(tessarin_server_docs ALL
    DEPENDS ${server_docs}/changelog.gz ${server_docs}/tessarin-server.8.gz)

install(TARGETS tessarin-server RUNTIME DESTINATION usr/sbin
    COMPONENT server EXCLUDE_FROM_ALL)
install(FILES ${server_packaging}/server.conf DESTINATION etc/tessarin
    COMPONENT server EXCLUDE_FROM_ALL)
install(FILES ${server_packaging}/tessarin-server.service DESTINATION usr/lib/systemd/system
    COMPONENT server EXCLUDE_FROM_ALL)
install(FILES ${server_docs}/tessarin-server.8.gz DESTINATION usr/share/man/man8
    COMPONENT server EXCLUDE_FROM_ALL)
install(FILES ${server_docs}/changelog.gz ${server_packaging}/copyright
    DESTINATION usr/share/doc/tessarin-server COMPONENT server EXCLUDE_FROM_ALL)

# A configuration of its own for cpack: the game's (CPackConfig.cmake, cmake/Debian.cmake)
# stays as it is.
configure_file(${PROJECT_SOURCE_DIR}/cmake/CPackServerConfig.cmake.in
    ${PROJECT_BINARY_DIR}/CPackServerConfig.cmake @ONLY)
