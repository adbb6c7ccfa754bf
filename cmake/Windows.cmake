# The Windows build (cross-built with mingw-w64, cmake/toolchains/mingw-w64-x86_64.cmake):
# static SDL2 and SDL_ttf (with FreeType and HarfBuzz), every program in <build>/bin beside the
# stand-in fonts, the pictures drawn by a native build of the generator, and a zip to unpack
# anywhere (cpack).

# Resource scripts (the program's icon, app/) go through windres.
enable_language(RC)

# SDL_ttf's HarfBuzz links the thread library.
find_package(Threads REQUIRED GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/CrossBuild.cmake)

set(TESSARIN_WINDOWS_LICENSES "" CACHE PATH
    "Folder of the licences of the libraries linked into the program (one folder each)")

# The program finds the fonts beside itself, and so do the test programs.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
file(COPY ${TESSARIN_STAND_IN_FONTS} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})

# What the zip holds besides the program, its pictures and about.html (app/), the fonts beside
# the program.
install(FILES ${TESSARIN_STAND_IN_FONTS} DESTINATION .)
set(CPACK_STRIP_FILES ON)
tessarin_cross_package(windows-x64 "${TESSARIN_WINDOWS_LICENSES}")

# Online play's client (Boost.Asio and Boost.Beast, headers only) takes Boost from the build
# machine's Debian package (libboost-dev). The cross compiler does not search /usr/include, and
# must not see the rest of it: a folder of the build holds only a link to Boost's headers, found
# by find_package(Boost) as its include folder (included as a system folder: no warnings).
set(boost_headers /usr/include/boost)
if(NOT EXISTS ${boost_headers}/version.hpp)
    message(FATAL_ERROR "No Boost headers in ${boost_headers}: install libboost-dev")
endif()
set(boost_include ${PROJECT_BINARY_DIR}/boost-include)
file(MAKE_DIRECTORY ${boost_include})
file(CREATE_LINK ${boost_headers} ${boost_include}/boost SYMBOLIC)
set(Boost_INCLUDE_DIR ${boost_include} CACHE PATH "Boost's include folder (a link in the build)" FORCE)
set(Boost_NO_BOOST_CMAKE ON)
set(Boost_NO_SYSTEM_PATHS ON)
