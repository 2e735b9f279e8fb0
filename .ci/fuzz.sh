#!/usr/bin/env bash
# A short libFuzzer run over the sound channel (FUZZ_SECONDS, 30 by default). Longer
# runs: FUZZ_SECONDS=1800 .ci/fuzz.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/lib.sh
need_packages clang libclang-rt-14-dev llvm
seconds=${FUZZ_SECONDS:-30}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUNACLIVO_FUZZ=ON \
      -DDUNACLIVO_TESTS=OFF -DDUNACLIVO_BENCH=OFF -DDUNACLIVO_TOOLS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target sound_fuzz
corpus=build-fuzz/corpus
mkdir -p "$corpus"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  build-fuzz/fuzz/sound_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix=build-fuzz/ \
    "$corpus" fuzz/seeds assets/SOUND
