#!/usr/bin/env bash
# The unit and Qt test suites under AddressSanitizer + UndefinedBehaviorSanitizer, and
# the sound outputs' tests (the places with threads) under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/lib.sh
need_packages build-essential cmake
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUNACLIVO_ASAN=ON \
      -DDUNACLIVO_BENCH=OFF -DDUNACLIVO_TOOLS=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 \
LSAN_OPTIONS=suppressions=$PWD/.ci/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -E '^e2e' --output-on-failure -j"$jobs"

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUNACLIVO_TSAN=ON \
      -DDUNACLIVO_BENCH=OFF -DDUNACLIVO_TOOLS=OFF >/dev/null
tsan_tests=(ui_pulse_output_test)
cmake --build build-tsan -j"$jobs" --target "${tsan_tests[@]}"
for t in "${tsan_tests[@]}"; do
  TSAN_OPTIONS="suppressions=$PWD/.ci/tsan.supp:halt_on_error=1:second_deadlock_stack=1" \
    "build-tsan/tests/ui/$t"
done
