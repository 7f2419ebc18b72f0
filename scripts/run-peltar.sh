#!/usr/bin/env bash
# Builds peltar and starts it in label mode on the examples.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" -DOFFICE_TESTS=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target peltar
cd "$top/examples"
exec "$top/build/src/apps/peltar" L "${@}"
