#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" test
build="$top/build-test"
cmake -S "$top" -B "$build" -DOFFICE_TESTS=ON -DOFFICE_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)"
# The Debian package of the same build, unpacked and run.
"$top/scripts/package-test.sh" "$build"
# The fuzzers last, side by side for about a minute, failing only on a crash.
"$top/scripts/fuzz.sh"
