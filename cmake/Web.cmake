# The browser build (WebAssembly with Debian's emscripten, cmake/toolchains/emscripten.cmake):
# static SDL2, SDL_ttf and FreeType built from Debian's sources (scripts/web/deps.sh), the
# pictures drawn by a native build of the generator, the tests run under node.

# The game throws where a platform call fails and catches at the top; emscripten turns
# exceptions off unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# SDL_ttf built static names its target SDL2_ttf::SDL2_ttf-static; every module links the plain
# name. Found once for the whole tree.
find_package(SDL2 REQUIRED GLOBAL)
find_package(SDL2_ttf REQUIRED GLOBAL)
if(NOT TARGET SDL2_ttf::SDL2_ttf)
    add_library(SDL2_ttf::SDL2_ttf ALIAS SDL2_ttf::SDL2_ttf-static)
endif()

set(TESSARIN_HOST_PICTURES "" CACHE PATH
    "Folder of the picture set drawn by a native build's generator (the generator runs on the build machine)")

# The program brings Arial's stand-in in its data (there are no installed fonts to ask for).
set(TESSARIN_STAND_IN_FONTS
    /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
    /usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf
    CACHE STRING "Font files that come with the program in its data")
foreach(font IN LISTS TESSARIN_STAND_IN_FONTS)
    if(NOT EXISTS ${font})
        message(FATAL_ERROR "Stand-in font ${font} not found (package fonts-liberation2)")
    endif()
endforeach()
