#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing) and configures and
# builds the project in build/. Shared by run.sh and test.sh; extra arguments go to the
# configure step (test.sh turns warnings into errors with -DPP_WERROR=ON).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

"$root/scripts/install-packages.sh" "$root/scripts/packages.txt"

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
# CMAKE_BUILD_PARALLEL_LEVEL, when set, limits the build's jobs; else every core is used.
cmake --build "$root/build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
