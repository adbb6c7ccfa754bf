# shellcheck shell=bash
# Fetching Debian source packages and building them once per version into a private cache
# (sourced, not run; the Windows and the browser legs build their libraries this way).
#
# The caller sets `cache` (the leg's cache folder) and `prefix` (where the libraries go) first.
# The sources come through a private apt configuration under $cache/apt whose deb-src entries
# mirror the machine's own deb entries, so the machine's apt setup stays as it is.

apt_dir=$cache/apt

# Seconds since the script started, for the log.
stamp() {
    printf '[%4ds] %s\n' "$SECONDS" "$*"
}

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

# Fetches the source package lists, again once a day at most.
update_source_lists() {
    mkdir -p "$apt_dir/lists/partial" "$cache/src" "$cache/build" "$prefix"
    local lists_stamp=$apt_dir/lists.stamp
    if [[ ! -f "$lists_stamp" || -n "$(find "$lists_stamp" -mmin +1440)" ]]; then
        stamp "fetching the source package lists"
        write_source_list
        apt-get "${apt_private[@]}" update -qq
        touch "$lists_stamp"
    fi
}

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
        if ! (cd "$tmp" && apt-get "${apt_private[@]}" source -qq --download-only "$name=$version" >&2 &&
            dpkg-source -x --no-check "$name"_*.dsc "$dir" >&2); then
            rm -rf "$tmp" "$dir"
            echo "deps: the source of $name $version cannot be fetched" >&2
            return 1
        fi
        rm -rf "$tmp"
        touch "$dir/.unpacked"
    fi
    echo "$dir"
}

# The source versions of a package that apt knows, newest first.
source_versions() {
    apt-cache "${apt_private[@]}" showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u |
        sort -rV
}

# A package is built when its stamp (its name and the versions it depends on) is there; a new
# stamp replaces the package's older ones.
built() {
    [[ -f "$cache/stamps/$1" ]]
}
mark_built() {
    mkdir -p "$cache/stamps"
    rm -f "$cache/stamps/$2"-*
    touch "$cache/stamps/$1"
}

# Copies a source package's licence files to $prefix/licenses/<name>/.
keep_licences() {
    local name=$1 src=$2
    shift 2
    mkdir -p "$prefix/licenses/$name"
    local f
    for f in "$@"; do
        cp "$src/$f" "$prefix/licenses/$name/"
    done
}

# Configures, builds and installs one CMake project into the prefix, with the leg's toolchain
# ($toolchain, and $prefix as -D$prefix_option). With keep=1 the build folder stays for the
# next build of the same version (a slow configure runs once); folders of other versions go.
cmake_build() {
    local name=$1 version=$2 src=$3
    shift 3
    local build=$cache/build/$name-$version$build_suffix
    if [[ "${keep:-0}" != 1 ]]; then
        rm -rf "$build"
    fi
    # Versions begin with a digit, which keeps sdl2-ttf out of sdl2's list.
    local old
    for old in "$cache/build/$name"-[0-9]*; do
        [[ "$old" == "$build" || "$old" == *.log ]] || rm -rf "$old"
    done
    nice -n 10 cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -D"$prefix_option=$prefix" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$build.log" 2>&1 ||
        { tail -n 40 "$build.log"; return 1; }
    nice -n 10 cmake --build "$build" -j "$jobs" >>"$build.log" 2>&1 ||
        { tail -n 40 "$build.log"; return 1; }
    cmake --install "$build" >>"$build.log" 2>&1 || { tail -n 40 "$build.log"; return 1; }
    if [[ "${keep:-0}" != 1 ]]; then
        rm -rf "$build"
    fi
}

# Builds the libraries the program and its tests link: FreeType, HarfBuzz (with FreeType's
# helpers: SDL_ttf shapes through them), SDL2, SDL_ttf and GoogleTest, static, into the prefix,
# each once per source version (and per version of what it builds on).
# The leg sets first: $leg (its name for the log), $prefix_option, $build_suffix (part of the
# build folders' names), the arrays freetype_opts, harfbuzz_opts, sdl2_opts, ttf_opts and
# gtest_opts (CMake options), and a function `leg_key` that prints what else a library's stamp
# holds, given its options (the compiler's version, the options themselves).
build_debian_libraries() {
    update_source_lists
    local freetype_v harfbuzz_v sdl2_v ttf_v gtest_v v key src
    freetype_v=$(source_version freetype)
    harfbuzz_v=$(source_version harfbuzz)
    sdl2_v=$(source_version libsdl2)
    ttf_v=$(source_version libsdl2-ttf)
    gtest_v=$(source_version googletest)
    for v in freetype_v harfbuzz_v sdl2_v ttf_v gtest_v; do
        [[ -n "${!v}" ]] || { echo "deps: no source version found for ${v%_v}" >&2; return 1; }
    done

    key=freetype-$freetype_v$(leg_key "${freetype_opts[@]}")
    if ! built "$key"; then
        src=$(unpack freetype "$freetype_v")
        stamp "building FreeType $freetype_v"
        cmake_build freetype "$freetype_v" "$src" "${freetype_opts[@]}"
        keep_licences freetype "$src" docs/FTL.TXT
        mark_built "$key" freetype
    fi

    key=harfbuzz-$harfbuzz_v-on-$freetype_v$(leg_key "${harfbuzz_opts[@]}")
    if ! built "$key"; then
        src=$(unpack harfbuzz "$harfbuzz_v")
        stamp "building HarfBuzz $harfbuzz_v"
        cmake_build harfbuzz "$harfbuzz_v" "$src" "${harfbuzz_opts[@]}"
        keep_licences harfbuzz "$src" COPYING
        mark_built "$key" harfbuzz
    fi

    # SDL's configure is the slow part (minutes under emscripten): its build folder stays.
    key=sdl2-$sdl2_v$(leg_key "${sdl2_opts[@]}")
    if ! built "$key"; then
        src=$(unpack libsdl2 "$sdl2_v")
        stamp "building SDL2 $sdl2_v (its first configure takes minutes)"
        keep=1 cmake_build sdl2 "$sdl2_v" "$src" "${sdl2_opts[@]}"
        keep_licences sdl2 "$src" LICENSE.txt
        mark_built "$key" sdl2
    fi

    key=sdl2-ttf-$ttf_v-on-$sdl2_v-$freetype_v-$harfbuzz_v$(leg_key "${ttf_opts[@]}")
    if ! built "$key"; then
        src=$(unpack libsdl2-ttf "$ttf_v")
        stamp "building SDL_ttf $ttf_v"
        cmake_build sdl2-ttf "$ttf_v" "$src" "${ttf_opts[@]}"
        keep_licences sdl2-ttf "$src" LICENSE.txt
        mark_built "$key" sdl2-ttf
    fi

    key=googletest-$gtest_v$(leg_key "${gtest_opts[@]}")
    if ! built "$key"; then
        src=$(unpack googletest "$gtest_v")
        stamp "building GoogleTest $gtest_v"
        cmake_build googletest "$gtest_v" "$src" "${gtest_opts[@]}"
        mark_built "$key" googletest
    fi
    stamp "libraries for $leg ready in $prefix"
}
