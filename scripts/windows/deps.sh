#!/usr/bin/env bash
# Builds the libraries the Windows program and its tests link, from Debian's source packages:
# FreeType, HarfBuzz, SDL2, SDL_ttf (shaping with HarfBuzz) and GoogleTest, static, for 64-bit
# Windows, into $cache/prefix.
# Each is built once per source version (and per version of what it builds on); a later run
# with the same versions only checks the stamps.
# The sources come through Debian's source packages (scripts/lib/debian-sources.sh).
set -euo pipefail
source "$(dirname "$0")/common.sh"

update_source_lists

# Configures, builds and installs one CMake project into the prefix.
cmake_build() {
    local name=$1 src=$2
    shift 2
    local build=$cache/build/$name
    rm -rf "$build"
    cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DTESSARIN_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$build.log" 2>&1 ||
        { tail -n 40 "$build.log"; return 1; }
    cmake --build "$build" -j "$jobs" >>"$build.log" 2>&1 || { tail -n 40 "$build.log"; return 1; }
    cmake --install "$build" >>"$build.log" 2>&1 || { tail -n 40 "$build.log"; return 1; }
    rm -rf "$build"
}

freetype_v=$(source_version freetype)
sdl2_v=$(source_version libsdl2)
harfbuzz_v=$(source_version harfbuzz)
ttf_v=$(source_version libsdl2-ttf)
gtest_v=$(source_version googletest)
for v in freetype_v harfbuzz_v sdl2_v ttf_v gtest_v; do
    [[ -n "${!v}" ]] || { echo "deps: no source version found for ${v%_v}" >&2; exit 1; }
done

key=freetype-$freetype_v
if ! built "$key"; then
    src=$(unpack freetype "$freetype_v")
    stamp "building FreeType $freetype_v"
    cmake_build freetype "$src" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
    keep_licences freetype "$src" docs/FTL.TXT
    mark_built "$key" freetype
fi

# HarfBuzz with its FreeType helpers (SDL_ttf shapes through them); FreeType itself is built
# without HarfBuzz, so the two do not depend on each other.
key=harfbuzz-$harfbuzz_v-on-$freetype_v
if ! built "$key"; then
    src=$(unpack harfbuzz "$harfbuzz_v")
    stamp "building HarfBuzz $harfbuzz_v"
    # The include folder is given here: HarfBuzz's build reads it before it sets its default,
    # and would export an include path of "/harfbuzz".
    cmake_build harfbuzz "$src" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
        -DCMAKE_INSTALL_INCLUDEDIR=include
    mkdir -p "$prefix/licenses/harfbuzz"
    cp "$src/COPYING" "$prefix/licenses/harfbuzz/"
    mark_built "$key" harfbuzz
fi

key=sdl2-$sdl2_v
if ! built "$key"; then
    src=$(unpack libsdl2 "$sdl2_v")
    stamp "building SDL2 $sdl2_v"
    cmake_build sdl2 "$src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
    keep_licences sdl2 "$src" LICENSE.txt
    mark_built "$key" sdl2
fi

key=sdl2-ttf-$ttf_v-on-$sdl2_v-$freetype_v-$harfbuzz_v
if ! built "$key"; then
    src=$(unpack libsdl2-ttf "$ttf_v")
    stamp "building SDL_ttf $ttf_v"
    cmake_build sdl2-ttf "$src" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON \
        -DSDL2TTF_SAMPLES=OFF
    keep_licences sdl2-ttf "$src" LICENSE.txt
    mark_built "$key" sdl2-ttf
fi

key=googletest-$gtest_v
if ! built "$key"; then
    src=$(unpack googletest "$gtest_v")
    stamp "building GoogleTest $gtest_v"
    cmake_build googletest "$src" -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON
    mark_built "$key" googletest
fi
stamp "libraries for Windows ready in $prefix"
