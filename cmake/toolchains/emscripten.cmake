# WebAssembly with Debian's emscripten: its own toolchain file, plus the prefix of the libraries
# built for the browser (SDL2, SDL_ttf, FreeType, GoogleTest), given as TESSARIN_WEB_PREFIX
# (cache variable or environment variable).
if(NOT TESSARIN_WEB_PREFIX AND DEFINED ENV{TESSARIN_WEB_PREFIX})
    set(TESSARIN_WEB_PREFIX $ENV{TESSARIN_WEB_PREFIX})
endif()
# try_compile projects see the variable too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TESSARIN_WEB_PREFIX)

include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The toolchain file restricts package lookups to emscripten's own sysroot, which holds stand-ins
# for its downloaded ports (SDL2 among them): our libraries come first.
if(TESSARIN_WEB_PREFIX)
    list(PREPEND CMAKE_FIND_ROOT_PATH ${TESSARIN_WEB_PREFIX})
endif()
