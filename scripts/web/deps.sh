#!/usr/bin/env bash
# Builds the libraries the browser program and its tests link, from Debian's source packages:
# FreeType, HarfBuzz, SDL2, SDL_ttf (shaping with HarfBuzz) and GoogleTest, static, for
# WebAssembly, into $cache/prefix.
# Each is built once per source version (and per version of emscripten and of what it builds
# on); a later run with the same versions only checks the stamps.
# The sources come through Debian's source packages (scripts/lib/debian-sources.sh).
#
# SDL's configure runs some three hundred compile checks, each a whole emscripten run (minutes
# on a small machine), so its configured build folder is kept: building it again with other
# options only runs the build.
set -euo pipefail
source "$(dirname "$0")/common.sh"

update_source_lists
em_v=$(emscripten_version)
[[ -n "$em_v" ]] || { echo "deps: emscripten is not installed" >&2; exit 1; }

# Configures, builds and installs one CMake project into the prefix. With keep=1 the build
# folder stays for the next build of the same version.
cmake_build() {
    local name=$1 version=$2 src=$3
    shift 3
    local build=$cache/build/$name-$version-emscripten-$em_v
    if [[ "${keep:-0}" != 1 ]]; then
        rm -rf "$build"
    fi
    # Build folders of other versions are of no more use (versions begin with a digit, which
    # keeps sdl2-ttf out of sdl2's list).
    local old
    for old in "$cache/build/$name"-[0-9]*; do
        [[ "$old" == "$build" || "$old" == *.log ]] || rm -rf "$old"
    done
    nice -n 10 cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DTESSARIN_WEB_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$build.log" 2>&1 ||
        { tail -n 40 "$build.log"; return 1; }
    nice -n 10 cmake --build "$build" -j "$jobs" >>"$build.log" 2>&1 ||
        { tail -n 40 "$build.log"; return 1; }
    cmake --install "$build" >>"$build.log" 2>&1 || { tail -n 40 "$build.log"; return 1; }
    if [[ "${keep:-0}" != 1 ]]; then
        rm -rf "$build"
    fi
}

freetype_v=$(source_version freetype)
harfbuzz_v=$(source_version harfbuzz)
sdl2_v=$(source_version libsdl2)
ttf_v=$(source_version libsdl2-ttf)
gtest_v=$(source_version googletest)
for v in freetype_v harfbuzz_v sdl2_v ttf_v gtest_v; do
    [[ -n "${!v}" ]] || { echo "deps: no source version found for ${v%_v}" >&2; exit 1; }
done

# The options are part of each stamp: changed options build the library again.
freetype_opts=(-DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON)
# No threads (they would need cross-origin isolation), no sound (the game has none), no OpenGL
# (the game draws into the window's surface).
sdl2_opts=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
    -DSDL_OPENGLES=OFF -DSDL_AUDIO=OFF)
# HarfBuzz with its FreeType helpers (SDL_ttf shapes through them: Arabic letters join); FreeType
# itself is built without HarfBuzz, so the two do not depend on each other. The include folder
# is given here: HarfBuzz's build reads it before it sets its default, and would export an
# include path of "/harfbuzz". The program has no threads: no locks (HB_NO_MT), and no
# Threads::Threads in what the installed HarfBuzz asks its users to link. Built small: HB_LEAN
# leaves out what SDL_ttf never asks for (drawing, colour, variations, vertical text, CFF
# outlines: FreeType reads the glyphs), and -Os, as shaping a name of a few letters needs no
# speed; the program's download is 90 KB smaller compressed that way, its names drawn the same.
harfbuzz_opts=(-DCMAKE_PREFIX_PATH="$prefix" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF
    -DHB_BUILD_UTILS=OFF -DCMAKE_INSTALL_INCLUDEDIR=include -DCMAKE_DISABLE_FIND_PACKAGE_Threads=ON
    "-DCMAKE_CXX_FLAGS=-DHB_NO_MT -DHB_LEAN" -DCMAKE_BUILD_TYPE=MinSizeRel)
ttf_opts=(-DCMAKE_PREFIX_PATH="$prefix" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON
    -DSDL2TTF_SAMPLES=OFF)
# The tests throw and catch; without threads GoogleTest's own locks are off.
gtest_opts=(-DINSTALL_GTEST=ON -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=ON
    -DCMAKE_CXX_FLAGS=-fexceptions)
options_hash() {
    printf '%s\n' "$@" | sed "s|$prefix|PREFIX|g" | md5sum | cut -c1-8
}

key=freetype-$freetype_v-emscripten-$em_v-$(options_hash "${freetype_opts[@]}")
if ! built "$key"; then
    src=$(unpack freetype "$freetype_v")
    stamp "building FreeType $freetype_v"
    cmake_build freetype "$freetype_v" "$src" "${freetype_opts[@]}"
    keep_licences freetype "$src" docs/FTL.TXT
    mark_built "$key" freetype
fi

key=harfbuzz-$harfbuzz_v-on-$freetype_v-emscripten-$em_v-$(options_hash "${harfbuzz_opts[@]}")
if ! built "$key"; then
    src=$(unpack harfbuzz "$harfbuzz_v")
    stamp "building HarfBuzz $harfbuzz_v"
    cmake_build harfbuzz "$harfbuzz_v" "$src" "${harfbuzz_opts[@]}"
    keep_licences harfbuzz "$src" COPYING
    mark_built "$key" harfbuzz
fi

key=sdl2-$sdl2_v-emscripten-$em_v-$(options_hash "${sdl2_opts[@]}")
if ! built "$key"; then
    src=$(unpack libsdl2 "$sdl2_v")
    stamp "building SDL2 $sdl2_v (its first configure takes minutes)"
    keep=1 cmake_build sdl2 "$sdl2_v" "$src" "${sdl2_opts[@]}"
    keep_licences sdl2 "$src" LICENSE.txt
    mark_built "$key" sdl2
fi

key=sdl2-ttf-$ttf_v-on-$sdl2_v-$freetype_v-$harfbuzz_v-emscripten-$em_v-$(options_hash "${ttf_opts[@]}")
if ! built "$key"; then
    src=$(unpack libsdl2-ttf "$ttf_v")
    stamp "building SDL_ttf $ttf_v"
    cmake_build sdl2-ttf "$ttf_v" "$src" "${ttf_opts[@]}"
    keep_licences sdl2-ttf "$src" LICENSE.txt
    mark_built "$key" sdl2-ttf
fi

key=googletest-$gtest_v-emscripten-$em_v-$(options_hash "${gtest_opts[@]}")
if ! built "$key"; then
    src=$(unpack googletest "$gtest_v")
    stamp "building GoogleTest $gtest_v"
    cmake_build googletest "$gtest_v" "$src" "${gtest_opts[@]}"
    mark_built "$key" googletest
fi
stamp "libraries for the browser ready in $prefix"
