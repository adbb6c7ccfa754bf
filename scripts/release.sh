#!/usr/bin/env bash
# Makes the release packages from a clean clone, into release/:
#   tessarin_<version>_<arch>.deb           the Debian package, checked with lintian
#   tessarin-server_<version>_<arch>.deb    the server's Debian package, checked with lintian
#   tessarin-<version>-windows-x64.zip      the Windows program (scripts/windows/build.sh)
#   tessarin-<version>-web.zip              the browser site (scripts/web/build.sh)
# The version is the one set in CMakeLists.txt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-release"
out="$root/release"
"$root/scripts/install-deps.sh" play release

# The Debian package's program gets Debian's hardening flags (stack protector, fortified
# functions, read-only relocations, immediate binding).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
export CXXFLAGS="$CPPFLAGS $CXXFLAGS"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARIN_WERROR=ON \
    -DTESSARIN_BUILD_TESTS=OFF -DTESSARIN_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -rf "$out"
mkdir -p "$out"
cpack -G DEB -B "$build/package" --config "$build/CPackConfig.cmake" >/dev/null
cpack -G DEB -B "$build/package" --config "$build/CPackServerConfig.cmake" >/dev/null
cp "$build"/package/tessarin_*.deb "$build"/package/tessarin-server_*.deb "$out/"
lintian --fail-on error,warning --info "$out"/tessarin_*.deb "$out"/tessarin-server_*.deb
unset CFLAGS CPPFLAGS CXXFLAGS LDFLAGS

bash "$root/scripts/windows/build.sh"
cp "$root"/build-windows/tessarin-*-windows-x64.zip "$out/"

bash "$root/scripts/web/build.sh"
cp "$root"/build-web/tessarin-*-web.zip "$out/"
echo "Release packages:"
ls -l "$out"
