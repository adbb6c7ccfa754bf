# The Windows build (cross-built with mingw-w64, cmake/toolchains/mingw-w64-x86_64.cmake):
# static SDL2 and SDL_ttf (with FreeType and HarfBuzz), every program in <build>/bin beside the
# stand-in fonts, the pictures drawn by a native build of the generator, and a zip to unpack
# anywhere (cpack).

# Resource scripts (the program's icon, app/) go through windres.
enable_language(RC)

# SDL_ttf built static names its target SDL2_ttf::SDL2_ttf-static; every module links the plain
# name. Found once for the whole tree. It brings FreeType and HarfBuzz, which links the thread
# library.
find_package(Threads REQUIRED GLOBAL)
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
    CACHE STRING "Font files shipped beside the program, used where Windows has no Arial")
set(TESSARIN_STAND_IN_FONT_LICENSE /usr/share/doc/fonts-liberation2/copyright CACHE FILEPATH
    "Licence of the shipped fonts")
set(TESSARIN_WINDOWS_LICENSES "" CACHE PATH
    "Folder of the licences of the libraries linked into the program (one folder each)")

# The program finds the fonts beside itself, and so do the test programs.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
foreach(font IN LISTS TESSARIN_STAND_IN_FONTS)
    if(NOT EXISTS ${font})
        message(FATAL_ERROR "Stand-in font ${font} not found (package fonts-liberation2)")
    endif()
    file(COPY ${font} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
endforeach()

# What the zip holds besides the program, its pictures and about.html (app/, assets/).
install(FILES ${TESSARIN_STAND_IN_FONTS} DESTINATION .)
install(FILES ${TESSARIN_STAND_IN_FONT_LICENSE} DESTINATION licenses
    RENAME LiberationSans-OFL.txt)
if(TESSARIN_WINDOWS_LICENSES)
    install(DIRECTORY ${TESSARIN_WINDOWS_LICENSES}/ DESTINATION licenses)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tessarin)
set(CPACK_PACKAGE_FILE_NAME tessarin-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
include(CPack)
