#!/usr/bin/env bash
# Builds the libraries the Windows program and its tests link, from Debian's source packages:
# FreeType, HarfBuzz, SDL2, SDL_ttf (shaping with HarfBuzz) and GoogleTest, static, for 64-bit
# Windows, into $cache/prefix.
# Each is built once per source version (and per version of what it builds on); a later run
# with the same versions only checks the stamps.
#
# The sources come through a private apt configuration under $cache/apt whose deb-src entries
# mirror the machine's own deb entries, so the machine's apt setup stays as it is.
set -euo pipefail
source "$(dirname "$0")/common.sh"

apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources" "$cache/src" "$cache/build" "$prefix"

# deb-src entries for the suites and mirrors the machine already uses.
write_source_list() {
    local out=$apt_dir/sources.list.d
    rm -rf "$out"
    mkdir -p "$out"
    if [[ -f /etc/apt/sources.list ]]; then
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$out/machine.list"
    fi
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -f "$f" ]] || continue
        # Only stanzas of binary packages; their type becomes deb-src.
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             /(^|\n)Types:[^\n]*deb([ \t\n]|$)/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
            "$f" >"$out/$(basename "$f")"
    done
    for f in /etc/apt/sources.list.d/*.list; do
        [[ -f "$f" ]] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >"$out/$(basename "$f")"
    done
}

apt_private=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Sandbox::User=root")

# The source lists are fetched again once a day at most.
lists_stamp=$apt_dir/lists.stamp
if [[ ! -f "$lists_stamp" || -n "$(find "$lists_stamp" -mmin +1440)" ]]; then
    stamp "fetching the source package lists"
    write_source_list
    apt-get "${apt_private[@]}" update -qq
    touch "$lists_stamp"
fi

# The version of a source package apt would fetch.
source_version() {
    apt-get "${apt_private[@]}" source --print-uris -qq "$1" 2>/dev/null |
        sed -n "s/^'[^']*' $1_\(.*\)\.dsc .*/\1/p" | head -n1
}

# Unpacks a source package into $cache/src/<name>-<version> (once) and prints that folder.
unpack() {
    local name=$1 version=$2
    local dir=$cache/src/$name-$version
    if [[ ! -f "$dir/.unpacked" ]]; then
        stamp "fetching the source of $name $version" >&2
        local tmp=$cache/src/.fetch-$name
        rm -rf "$tmp" "$dir"
        mkdir -p "$tmp"
        (cd "$tmp" && apt-get "${apt_private[@]}" source -qq --download-only "$name=$version" >&2 &&
            dpkg-source -x --no-check "$name"_*.dsc "$dir" >&2)
        rm -rf "$tmp"
        touch "$dir/.unpacked"
    fi
    echo "$dir"
}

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

# Builds a package when its stamp (name and the versions it depends on) is missing.
# The source folder's licence files are kept under $prefix/licenses/<name>/.
built() {
    [[ -f "$cache/stamps/$1" ]]
}
mark_built() {
    mkdir -p "$cache/stamps"
    rm -f "$cache/stamps/$2"-*
    touch "$cache/stamps/$1"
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
    mkdir -p "$prefix/licenses/freetype"
    cp "$src/docs/FTL.TXT" "$prefix/licenses/freetype/"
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
    mkdir -p "$prefix/licenses/sdl2"
    cp "$src/LICENSE.txt" "$prefix/licenses/sdl2/"
    mark_built "$key" sdl2
fi

key=sdl2-ttf-$ttf_v-on-$sdl2_v-$freetype_v-$harfbuzz_v
if ! built "$key"; then
    src=$(unpack libsdl2-ttf "$ttf_v")
    stamp "building SDL_ttf $ttf_v"
    cmake_build sdl2-ttf "$src" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON \
        -DSDL2TTF_SAMPLES=OFF
    mkdir -p "$prefix/licenses/sdl2-ttf"
    cp "$src/LICENSE.txt" "$prefix/licenses/sdl2-ttf/"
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
