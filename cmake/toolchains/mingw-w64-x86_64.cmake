# 64-bit Windows with Debian's mingw-w64 compilers (posix threads, for std::thread and friends).
# The libraries built for Windows (SDL2, SDL_ttf, FreeType, HarfBuzz, GoogleTest) live under one
# prefix, given as TESSARIN_WINDOWS_PREFIX (cache variable or environment variable).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${triplet}-windres)

if(NOT TESSARIN_WINDOWS_PREFIX AND DEFINED ENV{TESSARIN_WINDOWS_PREFIX})
    set(TESSARIN_WINDOWS_PREFIX $ENV{TESSARIN_WINDOWS_PREFIX})
endif()
# try_compile projects see the variable too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TESSARIN_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${triplet} ${TESSARIN_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program links the C and C++ runtimes and the thread library statically, so it needs no
# DLL beside it but Windows' own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
