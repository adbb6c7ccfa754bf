# shellcheck shell=bash
# The steps every cross build's scripts take alike (sourced, not run; scripts/windows and
# scripts/web): the leg's packages, the native build on the build machine (the picture
# generator and the leg's native helpers), the cross build and its zip; and, through
# debian-sources.sh, the libraries built from Debian's source packages.
#
# The caller sets `root`, `cache`, `prefix`, `toolchain` and `jobs` first.

source "$root/scripts/lib/debian-sources.sh"

# Installs whatever the leg needs of scripts/packages.txt and is missing: the game's own build
# packages (the picture generator is built natively), dpkg-dev (Debian's sources), the leg's
# compilers (mark <leg>); with `tests` also the test packages and the leg's (mark <leg>-test).
#   install_leg_packages <leg> [tests]
install_leg_packages() {
    local marks=(play release "$1")
    if [[ "${2:-}" == tests ]]; then
        marks+=(test "$1-test")
    fi
    "$root/scripts/install-deps.sh" "${marks[@]}"
}

# The leg's packages (with the test packages when <tests> is ON) and its libraries
# (scripts/<leg>/deps.sh).
#   prepare_leg <leg> <tests: ON or OFF>
prepare_leg() {
    if [[ "$2" == ON ]]; then
        install_leg_packages "$1" tests
    else
        install_leg_packages "$1"
    fi
    stamp "packages ready"
    bash "$root/scripts/$1/deps.sh"
}

# Configures the native build in <folder> with the options before `--` and builds the targets
# after it.
#   build_host <folder> [cmake options] -- <targets>
build_host() {
    local folder=$1 options=()
    shift
    while (($#)) && [[ "$1" != -- ]]; do
        options+=("$1")
        shift
    done
    shift
    cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTESSARIN_BUILD_BENCHMARKS=OFF "${options[@]}" >/dev/null
    nice -n 10 cmake --build "$folder" -j "$jobs" --target "$@"
    stamp "native build ready: $*"
}

# Configures the cross build in <folder> with the leg's toolchain, the pictures of the native
# build in <host folder> and warnings as errors, plus the leg's own options; builds it and packs
# the zip tessarin-<version>-<suffix>.zip there.
#   build_cross <folder> <host folder> <zip suffix> [cmake options]
build_cross() {
    local folder=$1 host=$2 suffix=$3
    shift 3
    cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DTESSARIN_HOST_PICTURES="$host/assets/pictures" -DTESSARIN_WERROR=ON "$@" >/dev/null
    nice -n 10 cmake --build "$folder" -j "$jobs"
    stamp "cross build ready: $folder"
    (cd "$folder" && cpack -G ZIP >/dev/null)
    local zip
    zip=$(ls "$folder"/tessarin-*-"$suffix".zip)
    stamp "packed $zip ($(du -k "$zip" | cut -f1) KB)"
}
