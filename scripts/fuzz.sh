#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs the help library fuzzer
# for about a minute on the corpus kept in the repo (new inputs go to a
# scratch folder, the repo's corpus is not changed). Fails only when the
# fuzzer finds a crash (or a hang, an error of the same kind here); a
# machine without clang's fuzzer runtime skips the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-fuzz"
seconds="${FUZZ_SECONDS:-60}"

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not installed, skipping"
  exit 0
fi
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null; then
  echo "fuzz: clang's libFuzzer runtime is missing, skipping"
  exit 0
fi

CXX=clang++ cmake -S "$top" -B "$build" -DOFFICE_FUZZ=ON -DOFFICE_TESTS=OFF -DOFFICE_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_help_library

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/corpus" "$scratch/artifacts"
echo "fuzz: help library reader for ${seconds}s"
if ! "$build/fuzz/fuzz_help_library" "$scratch/corpus" "$top/fuzz/corpus/help_library" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$scratch/artifacts/" >"$scratch/log" 2>&1; then
  tail -n 60 "$scratch/log"
  for crash in "$scratch"/artifacts/*; do
    [[ -e "$crash" ]] || continue
    echo "fuzz: failing input $(basename "$crash"):"
    od -A x -t x1z "$crash" | head -n 20
  done
  echo "fuzz: the help library fuzzer found a crash"
  exit 1
fi
grep -E "stat::number_of_executed_units|Done" "$scratch/log" | tail -n 2 || true
echo "fuzz: no crash"
