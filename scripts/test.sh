#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test: the
# whole suite, the whole suite again under AddressSanitizer with
# UndefinedBehaviorSanitizer, the network modem's tests under
# ThreadSanitizer, the Debian package check and the fuzzers.
#
# Three build folders: build-test (the compiler CMake finds, benchmarks
# too), build-asan and build-tsan (clang, OFFICE_SANITIZE=address and
# thread). The sanitizer builds use clang because its UBSan runs inside the
# ASan runtime and so writes where log_path says; GCC's UBSan runtime keeps
# writing to stderr. build-tsan builds only test_netmodem, the program of
# the tests labelled netmodem (tests/netmodem/).
#
# How the sanitizers' options reach what runs: tests/CMakeLists.txt gives
# every test of a sanitizer build ASAN_OPTIONS, LSAN_OPTIONS, UBSAN_OPTIONS
# and TSAN_OPTIONS in its ENVIRONMENT property, so ctest run by hand in
# build-asan or build-tsan behaves the same. Every program a test starts
# inherits them, in tmux too (each test's tmux server is started from the
# test), and writes any report to a file in the build's sanitizer-reports/,
# because no one reads the stderr of a program in a tmux pane. A report
# ends the process that makes it, and the test sanitizer_reports, which
# ctest runs after all the others, fails when any report is there and shows
# it; third-party leaks are suppressed in tests/sanitizers/leaks.supp.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" test
jobs=$(nproc)
build="$top/build-test"
asan="$top/build-asan"
tsan="$top/build-tsan"
cmake -S "$top" -B "$build" -DOFFICE_TESTS=ON -DOFFICE_BENCH=ON >/dev/null
cmake -S "$top" -B "$asan" -DCMAKE_CXX_COMPILER=clang++ -DOFFICE_TESTS=ON -DOFFICE_SANITIZE=address >/dev/null
cmake -S "$top" -B "$tsan" -DCMAKE_CXX_COMPILER=clang++ -DOFFICE_TESTS=ON -DOFFICE_SANITIZE=thread >/dev/null

# The three builds at once, sharing one pool of $jobs jobs through make's
# jobserver (the + runs each with it), so together they keep every core
# busy without running three times as many compilers as there are cores.
make -s -j"$jobs" -f - <<EOF
all: test asan tsan
test:
	+cmake --build "$build"
asan:
	+cmake --build "$asan"
tsan:
	+cmake --build "$tsan" --target test_netmodem
EOF

# The test runs one after another, each with a job per core: the tests
# wait for what they expect with generous deadlines, but three suites at
# once would load the machine past what they were written for.
(cd "$build" && ctest --output-on-failure -j"$jobs")
(cd "$asan" && ctest --output-on-failure -j"$jobs")
(cd "$tsan" && ctest --output-on-failure -j"$jobs" -L netmodem --no-tests=error)
# The Debian package of the same build, unpacked and run.
"$top/scripts/package-test.sh" "$build"
# The fuzzers last, side by side for about a minute, failing only on a crash.
"$top/scripts/fuzz.sh"
