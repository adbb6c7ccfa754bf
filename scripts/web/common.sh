# Shared settings of the browser scripts (sourced, not run).
#   TESSARIN_WEB_CACHE  where the libraries built for the browser are kept between runs
#                       (default ~/.cache/tessarin-web)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cache=${TESSARIN_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessarin-web}
prefix=$cache/prefix
toolchain=$root/cmake/toolchains/emscripten.cmake
jobs=$(nproc)

source "$root/scripts/lib/debian-sources.sh"

# emscripten's optimizer runs under node and needs Debian's acorn module, which a node that is
# not Debian's own does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# Installs whatever the browser build needs of scripts/packages.txt and is missing: the game's
# own build packages (the picture generator is built natively), dpkg-dev (Debian's sources),
# emscripten; with tests also the test packages and the browser that runs them.
install_web_packages() {
    local marks=(play release web)
    if [[ "${1:-}" == tests ]]; then
        marks+=(test web-test)
    fi
    "$root/scripts/install-deps.sh" "${marks[@]}"
}

# The emscripten package's version, part of every library's stamp: another emscripten builds
# the libraries again.
emscripten_version() {
    dpkg-query -W -f='${Version}' emscripten
}
