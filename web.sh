#!/usr/bin/env bash
# The browser version of Pinyin Pets (WebAssembly), in build-web/.
#   ./web.sh build   installs what is missing, builds the libraries (once, into a cache), the
#                    native assets and the page: build-web/site/
#   ./web.sh serve   serves build-web/site on 127.0.0.1 and prints the address
#   ./web.sh test    builds, then runs the browser test in headless Chromium
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
out=$root/build-web
cache=${PP_WEB_CACHE:-${XDG_CACHE_HOME:-${HOME:-/root}/.cache}/pinyin-pets-web}
jobs=$(nproc)
# Debian's emscripten runs its JavaScript tools on node with Debian's node modules.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

install_packages() {
    "$root/scripts/install-packages.sh" "$root/scripts/packages.txt" "$root/web/packages.txt"
    # node and npm may come from elsewhere than Debian's packages; only missing ones are added.
    local missing=()
    command -v node >/dev/null || missing+=(nodejs)
    command -v npm >/dev/null || missing+=(npm)
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
    fi
}

# The libraries, built from Debian's sources into a prefix outside the tree (so that a fresh
# clone reuses it); the prefix's name changes with its recipe and the compiler.
deps_prefix() {
    local key
    key=$( (cat "$root/web/deps.sh"; emcc --version | head -1) | sha256sum | cut -c1-12)
    echo "$cache/deps-$key"
}

build_deps() {
    local prefix
    prefix=$(deps_prefix)
    if [ ! -f "$prefix/.complete" ]; then
        echo "Building the libraries for the browser into $prefix"
        bash "$root/web/deps.sh" "$prefix" "$cache/work"
    fi
    mkdir -p "$out"
    ln -sfn "$prefix" "$out/deps"
}

# The generators are native programs: the native build makes the assets (and the native app,
# which the test compares with).
build_native() {
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$root/build" --parallel "$jobs" --target assets pinyin-pets
}

# The page's data: the assets with clips as Ogg Vorbis, and the fonts cut down to the
# characters the app shows, at the paths the app opens them from.
pack_data() {
    local data=$out/data
    mkdir -p "$data/assets"
    python3 "$root/web/pack_data.py" --assets "$root/build/assets" --out "$data" \
        --source "$root" --jobs "$jobs"
}

build_page() {
    emcmake cmake -S "$root" -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DPP_WEB_DEPS="$out/deps" -DPP_WEB_DATA="$out/data" -DPP_WEB_NATIVE_BUILD="$root/build" \
        >/dev/null
    cmake --build "$out/cmake" --parallel "$jobs" --target pinyin-pets
    python3 "$root/web/site.py" --app "$out/cmake" --assets "$root/build/assets" --web "$root/web" \
        --scripts "$root"/tests/scripts/*.play "$root"/web/scripts/*.play --out "$out/site"
    sizes
}

# What a first visit downloads: each file as the server sends it (gzipped where it has a
# gzipped copy).
sizes() {
    local site=$out/site f raw sent total=0 totalsent=0
    for f in index.html page.js pinyin-pets.js pinyin-pets.wasm pinyin-pets.data; do
        raw=$(stat -c %s "$site/$f")
        sent=$raw
        [ -f "$site/$f.gz" ] && sent=$(stat -c %s "$site/$f.gz")
        total=$((total + raw))
        totalsent=$((totalsent + sent))
        printf '  %-18s %9d bytes, %9d sent gzipped\n' "$f" "$raw" "$sent"
    done
    printf '  %-18s %9d bytes, %9d sent gzipped\n' "page + data" "$total" "$totalsent"
}

build_tests() {
    cmake --build "$root/build" --parallel "$jobs"
    cmake --build "$out/cmake" --parallel "$jobs" --target pp_tests
}

case "${1:-}" in
    build)
        install_packages
        build_deps
        build_native
        pack_data
        build_page
        ;;
    serve)
        [ -f "$out/site/index.html" ] || { echo "no page yet: run ./web.sh build" >&2; exit 1; }
        exec python3 "$root/web/serve.py" "$out/site" "${2:-8000}"
        ;;
    test)
        "$0" build
        build_tests
        node "$root/web/run_unit_tests.mjs" "$out/cmake/pp_tests.js" "$root/web/unit_skips.txt"
        (cd "$root/web" && [ -d node_modules/puppeteer-core ] || npm install --no-audit --no-fund)
        node "$root/web/browser_test.mjs" --site "$out/site" --native "$root/build/pinyin-pets" \
            --work "$out/test"
        ;;
    *)
        echo "usage: ./web.sh build | serve [PORT] | test" >&2
        exit 2
        ;;
esac
