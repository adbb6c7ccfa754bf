# Shared settings of the Windows scripts (sourced, not run).
#   TESSARIN_WINDOWS_CACHE  where the libraries built for Windows are kept between runs
#                           (default ~/.cache/tessarin-windows)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cache=${TESSARIN_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessarin-windows}
prefix=$cache/prefix
toolchain=$root/cmake/toolchains/mingw-w64-x86_64.cmake
jobs=$(nproc)
# The native build beside it (the picture generator, native test helpers) and the cross build.
host=$root/build-windows-host
cross=$root/build-windows
# Whether the build makes the tests too.
tests=${TESSARIN_WINDOWS_TESTS:-OFF}

source "$root/scripts/lib/cross-build.sh"
