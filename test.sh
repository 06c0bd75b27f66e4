#!/usr/bin/env bash
# Installs what is missing, builds (warnings are errors here), and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh" -DPP_WERROR=ON
cd "$root/build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
