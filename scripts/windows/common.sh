# Shared settings of the Windows scripts (sourced, not run).
#   TESSARIN_WINDOWS_CACHE  where the libraries built for Windows are kept between runs
#                           (default ~/.cache/tessarin-windows)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cache=${TESSARIN_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessarin-windows}
prefix=$cache/prefix
toolchain=$root/cmake/toolchains/mingw-w64-x86_64.cmake
jobs=$(nproc)

# Installs whatever the Windows build needs of scripts/packages.txt and is missing: the game's
# own build packages (the picture generator is built natively), dpkg-dev (Debian's sources),
# the cross compilers; with tests also the test packages and Wine.
install_windows_packages() {
    local marks=(play release windows)
    if [[ "${1:-}" == tests ]]; then
        marks+=(test windows-test)
    fi
    "$root/scripts/install-deps.sh" "${marks[@]}"
}

source "$root/scripts/lib/debian-sources.sh"
