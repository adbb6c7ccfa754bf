#!/usr/bin/env bash
# Builds the libraries the browser program and its tests link, from Debian's source packages:
# FreeType, HarfBuzz, SDL2, SDL_ttf (shaping with HarfBuzz) and GoogleTest, static, for
# WebAssembly, into $cache/prefix.
# Each is built once per source version (and per version of emscripten and of what it builds
# on) by scripts/lib/debian-sources.sh; here are the options. A later run with the same versions
# only checks the stamps.
#
# SDL's configure runs some three hundred compile checks, each a whole emscripten run (minutes
# on a small machine), so its configured build folder is kept: building it again with other
# options only runs the build.
set -euo pipefail
source "$(dirname "$0")/common.sh"

em_v=$(emscripten_version)
[[ -n "$em_v" ]] || { echo "deps: emscripten is not installed" >&2; exit 1; }

leg="the browser"
prefix_option=TESSARIN_WEB_PREFIX
build_suffix=-emscripten-$em_v

# The options are part of each stamp: changed options build the library again.
# The libraries are built for size (MinSizeRel, -Os), as the program is (cmake/Web.cmake): they
# are most of its download, and the game asks little speed of them. Their objects are left for
# the program's link to optimise with its own (link-time optimisation across all of them: what
# the program never reaches goes, and a tenth of its code with it).
size=-DCMAKE_BUILD_TYPE=MinSizeRel
lto=-flto
# Only the modules the program's TrueType faces need (freetype-modules.h) and none of the
# readers of packed faces (freetype-options.h), both put beside the libraries' headers; their
# contents are part of the stamp.
modules=$root/scripts/web/freetype-modules.h
options=$root/scripts/web/freetype-options.h
mkdir -p "$prefix/include/tessarin-freetype"
cp "$modules" "$prefix/include/tessarin-freetype/tessarin-ftmodule.h"
cp "$options" "$prefix/include/tessarin-freetype/tessarin-ftoption.h"
freetype_opts=("$size" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
    "-DCMAKE_C_FLAGS=-I$prefix/include/tessarin-freetype -DFT_CONFIG_MODULES_H='\"tessarin-ftmodule.h\"' -DFT_CONFIG_OPTIONS_H='\"tessarin-ftoption.h\"' -DTESSARIN_FT_MODULES=$(cat "$modules" "$options" | md5sum | cut -c1-8) $lto")
# No threads (they would need cross-origin isolation), no sound (the game has none), no OpenGL
# (the game draws into the window's surface). Of the blitters, none for sources of fewer than
# 8 bits or with a palette (the program converts its pictures itself, and its text comes with
# alpha), and none of the generated ones for colour and alpha modulation and scaling, which it
# never asks for; any other blit SDL still does with its generic one.
sdl2_opts=("$size" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
    -DSDL_OPENGLES=OFF -DSDL_AUDIO=OFF
    "-DCMAKE_C_FLAGS=-DSDL_HAVE_BLIT_0=0 -DSDL_HAVE_BLIT_1=0 -DSDL_HAVE_BLIT_AUTO=0 $lto")
# HarfBuzz with its FreeType helpers (SDL_ttf shapes through them: Arabic letters join); FreeType
# itself is built without HarfBuzz, so the two do not depend on each other. The include folder
# is given here: HarfBuzz's build reads it before it sets its default, and would export an
# include path of "/harfbuzz". The program has no threads: no locks (HB_NO_MT), and no
# Threads::Threads in what the installed HarfBuzz asks its users to link. Built small: HB_LEAN
# leaves out what SDL_ttf never asks for (drawing, colour, variations, vertical text, CFF
# outlines: FreeType reads the glyphs), and -Os, as shaping a name of a few letters needs no
# speed; the program's download is 90 KB smaller compressed that way, its names drawn the same.
# Nor Apple's own layout tables (HB_NO_AAT): none of the site's faces has them, so they shape
# through their OpenType tables as before.
harfbuzz_opts=(-DCMAKE_PREFIX_PATH="$prefix" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF
    -DHB_BUILD_UTILS=OFF -DCMAKE_INSTALL_INCLUDEDIR=include -DCMAKE_DISABLE_FIND_PACKAGE_Threads=ON
    "-DCMAKE_CXX_FLAGS=-DHB_NO_MT -DHB_LEAN -DHB_NO_AAT $lto" "$size")
ttf_opts=("$size" -DCMAKE_PREFIX_PATH="$prefix" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON
    -DSDL2TTF_SAMPLES=OFF "-DCMAKE_C_FLAGS=$lto")
# The tests throw and catch; without threads GoogleTest's own locks are off.
gtest_opts=(-DINSTALL_GTEST=ON -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=ON
    -DCMAKE_CXX_FLAGS=-fexceptions)
options_hash() {
    printf '%s\n' "$@" | sed "s|$prefix|PREFIX|g" | md5sum | cut -c1-8
}
leg_key() {
    echo "-emscripten-$em_v-$(options_hash "$@")"
}

build_debian_libraries
