#!/usr/bin/env bash
# Builds the libraries of the browser version from Debian's source packages with emscripten,
# static, into the prefix given as $1. The sources come from `apt-get source`, after a deb-src
# entry for the same archive as the machine's own binary entries has been added. The prefix is
# complete only when its stamp file exists; a half-built prefix is built again. One build at a
# time per cache folder (the prefix's parent): a second waits for the first, then finds the
# libraries made.
set -euo pipefail
prefix=$1
work=$2
jobs=${PP_WEB_JOBS:-$(nproc)}
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

mkdir -p "$(dirname "$prefix")"
exec 9>"$(dirname "$prefix")/.build.lock"
if ! flock -n 9; then
    echo "waiting for another build of the libraries to finish"
    flock 9
fi
if [ -f "$prefix/.complete" ]; then
    echo "libraries ready in $prefix"
    exit 0
fi

mkdir -p "$work/src" "$work/build"

# --- deb-src entries, read from the binary entries apt already uses -----------------------
add_source_entries() {
    local list=/etc/apt/sources.list.d/pinyin-pets-web-src.sources
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    local tmp
    tmp=$(mktemp)
    # deb822 files: copy each "Types: deb" stanza of this release as a deb-src stanza.
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        [ "$f" = "$list" ] && continue
        awk -v rel="$codename" '
            function flush() {
                if (isdeb && suites ~ ("(^| )" rel "( |$|-)")) { print "Types: deb-src"; printf "%s", body; print "" }
                isdeb = 0; suites = ""; body = ""
            }
            /^[ \t]*$/ { flush(); next }
            /^#/ { next }
            /^Types:/ { if ($0 ~ /(^|[ :])deb( |$)/) isdeb = 1; next }
            /^Suites:/ { suites = $0; sub(/^Suites:[ \t]*/, "", suites) }
            { body = body $0 "\n" }
            END { flush() }' "$f" >>"$tmp"
    done
    # One-line files: each "deb" line of this release becomes a "deb-src" line.
    local oneline=""
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        oneline+=$(awk -v rel="$codename" '$1 == "deb" && $0 ~ (" " rel "[ -]") { $1 = "deb-src"; print }' "$f")
        oneline+=$'\n'
    done
    if [ -n "${oneline//[[:space:]]/}" ]; then
        echo "$oneline" | $sudo tee /etc/apt/sources.list.d/pinyin-pets-web-src.list >/dev/null
    fi
    if [ -s "$tmp" ]; then $sudo cp "$tmp" "$list"; fi
    rm -f "$tmp"
    $sudo apt-get update -qq
}

fetch_source() {  # fetch_source SOURCE-PACKAGE: unpacks it under $work/src, prints its folder
    local pkg=$1
    local dir
    dir=$(find "$work/src/$pkg" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | head -1)
    if [ -z "$dir" ]; then
        mkdir -p "$work/src/$pkg"
        # The newest version first; an archive that has dropped its files gives the next one.
        # What apt says goes to a log, shown only when no version could be fetched.
        local versions log=$work/src/$pkg.log
        versions=$(apt-cache showsrc "$pkg" | awk '/^Version:/ { print $2 }' | sort -u -r -V)
        local ok=""
        : >"$log"
        for v in $versions; do
            rm -rf "${work:?}/src/$pkg"/*
            if (cd "$work/src/$pkg" && apt-get source -qq "$pkg=$v") >>"$log" 2>&1; then
                ok=1
                break
            fi
        done
        [ -n "$ok" ] || { cat "$log" >&2; echo "cannot fetch the source of $pkg" >&2; return 1; }
        dir=$(find "$work/src/$pkg" -mindepth 1 -maxdepth 1 -type d | head -1)
    fi
    echo "$dir"
}

if ! apt-get source --print-uris -qq libsdl2 2>/dev/null | grep -q .; then
    echo "Adding source entries for the Debian archive"
    add_source_entries
fi

cmake_lib() {  # cmake_lib NAME SOURCE-DIR CMAKE-OPTIONS...
    local name=$1 src=$2
    shift 2
    echo "== $name"
    rm -rf "$work/build/$name"
    emcmake cmake -S "$src" -B "$work/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$work/build/$name.log" 2>&1 ||
        { tail -30 "$work/build/$name.log"; return 1; }
    cmake --build "$work/build/$name" --parallel "$jobs" >>"$work/build/$name.log" 2>&1 ||
        { tail -30 "$work/build/$name.log"; return 1; }
    cmake --install "$work/build/$name" >>"$work/build/$name.log" 2>&1
}

rm -rf "$prefix"
mkdir -p "$prefix"

sdl=$(fetch_source libsdl2)
cmake_lib sdl2 "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF

freetype=$(fetch_source freetype)
cmake_lib freetype "$freetype" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

image=$(fetch_source libsdl2-image)
cmake_lib sdl2_image "$image" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
    -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON

mixer=$(fetch_source libsdl2-mixer)
cmake_lib sdl2_mixer "$mixer" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVPACK=OFF \
    -DSDL2MIXER_CMD=OFF

ttf=$(fetch_source libsdl2-ttf)
cmake_lib sdl2_ttf "$ttf" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF

# The unit suite's framework, from the sources Debian ships with libgtest-dev.
cmake_lib googletest /usr/src/googletest -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=ON

# OpenSSL: only the crypto library is needed.
echo "== openssl"
ssl=$(fetch_source openssl)
rm -rf "$work/build/openssl"
cp -a "$ssl" "$work/build/openssl"
(
    cd "$work/build/openssl"
    emconfigure ./Configure linux-generic32 no-asm no-threads no-shared no-dso no-engine \
        no-tests no-ui-console no-sock no-afalgeng no-async --prefix="$prefix" --libdir=lib \
        >../openssl.log 2>&1
    # Configure takes emcc's "em" for a cross-compiler prefix.
    sed -i 's/^CROSS_COMPILE=.*/CROSS_COMPILE=/' Makefile
    emmake make -j"$jobs" build_generated >>../openssl.log 2>&1
    emmake make -j"$jobs" libcrypto.a >>../openssl.log 2>&1
) || { tail -30 "$work/build/openssl.log"; exit 1; }
mkdir -p "$prefix/include" "$prefix/lib"
cp -a "$work/build/openssl/include/openssl" "$prefix/include/"
cp "$work/build/openssl/libcrypto.a" "$prefix/lib/"

# aubio, for the pitch of the child's voice: the analysis library alone (no file input or
# output), compiled file by file; its own build system (waf) is not needed for that.
echo "== aubio"
# The archive may lack the Debian packaging of aubio's source while it has the upstream
# tarball (the analysis code is upstream's): then that tarball is unpacked on its own.
if ! aubio=$(fetch_source aubio 2>"$work/build/aubio-fetch.log"); then
    orig=$(find "$work/src/aubio" -maxdepth 1 -name 'aubio_*.orig.tar.*' | head -1)
    [ -n "$orig" ] || { cat "$work/build/aubio-fetch.log" >&2; exit 1; }
    tar -xf "$orig" -C "$work/src/aubio"
    aubio=$(find "$work/src/aubio" -mindepth 1 -maxdepth 1 -type d | head -1)
fi
rm -rf "$work/build/aubio"
mkdir -p "$work/build/aubio" "$prefix/include/aubio" "$prefix/lib"
(
    cd "$aubio/src"
    defs="-DHAVE_STDLIB_H=1 -DHAVE_STDIO_H=1 -DHAVE_MATH_H=1 -DHAVE_STRING_H=1 -DHAVE_ERRNO_H=1"
    defs+=" -DHAVE_LIMITS_H=1 -DHAVE_STDARG_H=1 -DHAVE_C99_VARARGS_MACROS=1"
    find . -name '*.c' -not -path './io/*' | while read -r f; do
        obj=$(echo "${f#./}" | tr / _)
        # shellcheck disable=SC2086
        emcc -O2 -I. $defs -c "$f" -o "$work/build/aubio/${obj%.c}.o"
    done
    find . -name '*.h' -not -name aubio_priv.h | while read -r h; do
        mkdir -p "$prefix/include/aubio/$(dirname "$h")"
        cp "$h" "$prefix/include/aubio/$h"
    done
) >"$work/build/aubio.log" 2>&1 || { tail -30 "$work/build/aubio.log"; exit 1; }
emar rcs "$prefix/lib/libaubio.a" "$work/build/aubio"/*.o

# nlohmann/json is header-only: its headers and CMake package as the machine has them.
mkdir -p "$prefix/share/cmake"
cp -a /usr/include/nlohmann "$prefix/include/"
cp -a /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"

touch "$prefix/.complete"
echo "libraries ready in $prefix"
