#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them side by side on the
# corpora kept in the repo (fuzz/corpus/<target>/; new inputs go to a scratch
# folder, the repo's corpora are not changed): the help library reader for
# about a minute, each of the other readers for about 20 seconds, so the
# whole run takes about a minute. FUZZ_SECONDS sets one time for every
# target; naming targets (scripts/fuzz.sh merge_file ...) runs only those.
# Fails only when a fuzzer finds a crash (or a hang or a broken check, errors
# of the same kind here) and then prints the failing input; a machine
# without clang's fuzzer runtime skips the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-fuzz"

# target and its time in seconds
all_targets=(help_library:60 merge_file:20 expand_line:20 options_file:20 dialer_config:20
             modem_commands:20 telnet_stream:20 xmodem_packet:20 zmodem_frames:20
             ansi_screen:20)

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not installed, skipping"
  exit 0
fi
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null; then
  echo "fuzz: clang's libFuzzer runtime is missing, skipping"
  exit 0
fi

targets=()
for entry in "${all_targets[@]}"; do
  name=${entry%%:*}
  if [[ $# -eq 0 ]] || [[ " $* " == *" $name "* ]]; then
    targets+=("$name:${FUZZ_SECONDS:-${entry#*:}}")
  fi
done
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "fuzz: no such target: $*" >&2
  exit 2
fi

CXX=clang++ cmake -S "$top" -B "$build" -DOFFICE_FUZZ=ON -DOFFICE_TESTS=OFF -DOFFICE_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
executables=()
for entry in "${targets[@]}"; do
  executables+=("fuzz_${entry%%:*}")
done
cmake --build "$build" -j"$(nproc)" --target "${executables[@]}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

pids=()
for entry in "${targets[@]}"; do
  name=${entry%%:*}
  seconds=${entry#*:}
  mkdir -p "$scratch/$name/corpus" "$scratch/$name/artifacts"
  echo "fuzz: $name for ${seconds}s"
  "$build/fuzz/fuzz_$name" "$scratch/$name/corpus" "$top/fuzz/corpus/$name" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$scratch/$name/artifacts/" >"$scratch/$name/log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  name=${targets[$i]%%:*}
  log="$scratch/$name/log"
  if wait "${pids[$i]}"; then
    runs=$(grep -oP 'stat::number_of_executed_units: *\K[0-9]+' "$log" || echo "?")
    rate=$(grep -oP 'stat::average_exec_per_sec: *\K[0-9]+' "$log" || echo "?")
    echo "fuzz: $name: no crash ($runs runs, $rate per second)"
    continue
  fi
  failed=1
  echo "fuzz: $name:"
  tail -n 60 "$log"
  for crash in "$scratch/$name"/artifacts/*; do
    [[ -e "$crash" ]] || continue
    echo "fuzz: failing input $(basename "$crash"):"
    od -A x -t x1z "$crash" | head -n 20
  done
  echo "fuzz: the $name fuzzer found a crash"
done
exit "$failed"
