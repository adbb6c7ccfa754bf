# Run by cpack after it has installed the files into its staging folder: Debian keeps games in
# /usr/games. The program finds its data from there just as from /usr/bin (../share/tessarin).
set(staged ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr)
if(NOT EXISTS ${staged}/bin/tessarin)
    message(FATAL_ERROR "no ${staged}/bin/tessarin to move to usr/games")
endif()
file(MAKE_DIRECTORY ${staged}/games)
file(RENAME ${staged}/bin/tessarin ${staged}/games/tessarin)
file(GLOB left ${staged}/bin/*)
if(NOT left)
    file(REMOVE_RECURSE ${staged}/bin)
endif()
