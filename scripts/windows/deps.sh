#!/usr/bin/env bash
# Builds the libraries the Windows program and its tests link, from Debian's source packages:
# FreeType, HarfBuzz, SDL2, SDL_ttf (shaping with HarfBuzz), GoogleTest and OpenSSL (the online
# client's wss:// lines), static, for 64-bit Windows, into $cache/prefix
# (scripts/lib/debian-sources.sh builds the first five; here are their options). A later run
# with the same versions only checks the stamps.
set -euo pipefail
source "$(dirname "$0")/common.sh"

leg=Windows
prefix_option=TESSARIN_WINDOWS_PREFIX
build_suffix=-windows
freetype_opts=(-DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON)
# The include folder is given here: HarfBuzz's build reads it before it sets its default, and
# would export an include path of "/harfbuzz".
harfbuzz_opts=(-DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF
    -DCMAKE_INSTALL_INCLUDEDIR=include)
sdl2_opts=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF)
ttf_opts=(-DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF)
gtest_opts=(-DINSTALL_GTEST=ON -DBUILD_GMOCK=ON)
# The stamps hold the source versions only.
leg_key() { :; }

build_debian_libraries

# OpenSSL builds with its own Configure, in its source tree (a copy). Debian's security suite
# may list a version whose source files its mirror does not hold: the newest version whose
# source can be fetched is built. The folders OpenSSL would read at run time (its openssl.cnf,
# engines, modules and default certificates) are built in as paths under this prefix, which on
# a player's machine a user without rights could make (C:\root\...); so the program reads
# none: no configuration file is loaded, no module or engine can be loaded, and the trust store
# (online/client/trust_store_windows.cpp) never asks for OpenSSL's default certificates.
openssl_opts=(no-shared no-tests no-autoload-config no-module)
# The program is a TLS 1.2/1.3 client that checks the server's certificate and nothing more: the
# protocols, algorithms and formats no such client needs are left out, which keeps them out of
# the program (the built-in provider would otherwise bring every algorithm it offers).
openssl_opts+=(no-legacy no-engine no-comp no-ssl3 no-dtls no-srtp no-sctp no-srp no-cms no-ts
    no-cmp no-ui-console no-gost no-ec2m no-aria no-bf no-camellia no-cast no-des no-idea no-md4
    no-mdc2 no-rc2 no-rc4 no-rc5 no-rmd160 no-seed no-sm2 no-sm3 no-sm4 no-whirlpool no-scrypt
    no-siphash)
# The stamp names the options too: other options, another build.
openssl_key=$(printf '%s ' "${openssl_opts[@]}" | md5sum | cut -c1-8)
build_openssl() {
    local v src build
    for v in $(source_versions openssl); do
        if built "openssl-$v-$openssl_key"; then
            return 0
        fi
        src=$(unpack openssl "$v") || continue
        stamp "building OpenSSL $v"
        build=$cache/build/openssl-$v-windows
        rm -rf "$cache/build"/openssl-*
        cp -a "$src" "$build"
        (cd "$build" &&
            nice -n 10 ./Configure mingw64 "${openssl_opts[@]}" \
                --cross-compile-prefix=x86_64-w64-mingw32- --prefix="$prefix" --libdir=lib &&
            nice -n 10 make -j "$jobs" build_libs && make install_dev) >"$build.log" 2>&1 ||
            { tail -n 40 "$build.log"; return 1; }
        rm -rf "$build"
        keep_licences openssl "$src" LICENSE.txt
        mark_built "openssl-$v-$openssl_key" openssl
        stamp "OpenSSL $v ready in $prefix"
        return 0
    done
    echo "deps: no source of OpenSSL could be fetched" >&2
    return 1
}
build_openssl
