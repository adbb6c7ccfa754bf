# What every cross build (Windows, the browser) has alike, included by its own module: SDL2 and
# SDL_ttf built static from Debian's sources, the pictures drawn by a native build of the
# generator, the stand-in fonts that come with the program (platform/text/stand_in_fonts.h), and
# the zip (tessarin_cross_package). A build's own module adds only what is its own.

# SDL_ttf built static names its target SDL2_ttf::SDL2_ttf-static; every module links the plain
# name. Found once for the whole tree.
find_package(SDL2 REQUIRED GLOBAL)
find_package(SDL2_ttf REQUIRED GLOBAL)
if(NOT TARGET SDL2_ttf::SDL2_ttf)
    add_library(SDL2_ttf::SDL2_ttf ALIAS SDL2_ttf::SDL2_ttf-static)
endif()

set(TESSARIN_HOST_PICTURES "" CACHE PATH
    "Folder of the picture set drawn by a native build's generator (the generator runs on the build machine)")

set(TESSARIN_STAND_IN_FONTS
    /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
    /usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf
    CACHE STRING "Font files that come with the program, for Arial where the system has none")
set(TESSARIN_STAND_IN_FONT_LICENSE /usr/share/doc/fonts-liberation2/copyright CACHE FILEPATH
    "Licence of the fonts that come with the program")
foreach(font IN LISTS TESSARIN_STAND_IN_FONTS)
    if(NOT EXISTS ${font})
        message(FATAL_ERROR "Stand-in font ${font} not found (package fonts-liberation2)")
    endif()
endforeach()

# The zip tessarin-<version>-<suffix>.zip of what the build installs, with the licences of the
# stand-in fonts and of the libraries linked into the program (`licences`: one folder each, may
# be empty). Set CPACK_* options of the build's own before.
macro(tessarin_cross_package suffix licences)
    install(FILES ${TESSARIN_STAND_IN_FONT_LICENSE} DESTINATION licenses
        RENAME LiberationSans-OFL.txt)
    if(NOT "${licences}" STREQUAL "")
        install(DIRECTORY ${licences}/ DESTINATION licenses)
    endif()
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_NAME tessarin)
    set(CPACK_PACKAGE_FILE_NAME tessarin-${PROJECT_VERSION}-${suffix})
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
    set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
    include(CPack)
endmacro()
