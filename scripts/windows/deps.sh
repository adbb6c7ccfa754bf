#!/usr/bin/env bash
# Builds the libraries the Windows program and its tests link, from Debian's source packages:
# FreeType, HarfBuzz, SDL2, SDL_ttf (shaping with HarfBuzz) and GoogleTest, static, for 64-bit
# Windows, into $cache/prefix (scripts/lib/debian-sources.sh builds them; here are the
# options). A later run with the same versions only checks the stamps.
set -euo pipefail
source "$(dirname "$0")/common.sh"

leg=Windows
prefix_option=TESSARIN_WINDOWS_PREFIX
build_suffix=-windows
freetype_opts=(-DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON)
# The include folder is given here: HarfBuzz's build reads it before it sets its default, and
# would export an include path of "/harfbuzz".
harfbuzz_opts=(-DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF
    -DCMAKE_INSTALL_INCLUDEDIR=include)
sdl2_opts=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF)
ttf_opts=(-DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF)
gtest_opts=(-DINSTALL_GTEST=ON -DBUILD_GMOCK=ON)
# The stamps hold the source versions only.
leg_key() { :; }

build_debian_libraries
