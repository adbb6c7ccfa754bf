# Shared settings of the browser scripts (sourced, not run).
#   TESSARIN_WEB_CACHE  where the libraries built for the browser are kept between runs
#                       (default ~/.cache/tessarin-web)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cache=${TESSARIN_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessarin-web}
prefix=$cache/prefix
toolchain=$root/cmake/toolchains/emscripten.cmake
jobs=$(nproc)
# The native build beside it (the picture generator, native test helpers) and the cross build.
host=$root/build-web-host
cross=$root/build-web
# Whether the build makes the tests too.
tests=${TESSARIN_WEB_TESTS:-OFF}

source "$root/scripts/lib/cross-build.sh"

# emscripten's optimizer runs under node and needs Debian's acorn module, which a node that is
# not Debian's own does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The emscripten package's version, part of every library's stamp: another emscripten builds
# the libraries again.
emscripten_version() {
    dpkg-query -W -f='${Version}' emscripten
}
