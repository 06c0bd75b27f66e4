#!/usr/bin/env bash
# Installs what is missing, builds, and starts Pinyin Pets with the given options.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
exec "$root/build/pinyin-pets" "$@"
