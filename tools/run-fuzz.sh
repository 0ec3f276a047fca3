#!/usr/bin/env bash
# Builds the configuration-file reader's fuzzer with clang++-14 into
# build/fuzz and runs it for a bounded time (default 60 s) on the seed
# corpus. Crash inputs land in tests/store/fuzz/crashes/, which the ordinary
# test suite replays. Usage: tools/run-fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-60}"
san="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_CXX_FLAGS="$san" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DQEL_STORE_FUZZ=ON >/dev/null
cmake --build build/fuzz --target store_fuzz_reader -j "$(nproc)"
mkdir -p build/fuzz/corpus
cp -n tests/store/fuzz/corpus/* build/fuzz/corpus/ 2>/dev/null || true
# The fuzzer's running commentary goes to a log, shown whole only when it
# found something.
log=build/fuzz/fuzz.log
if ! build/fuzz/tests/store/store_fuzz_reader -max_total_time="$secs" -max_len=8192 \
  -rss_limit_mb=2048 -artifact_prefix=tests/store/fuzz/crashes/ \
  build/fuzz/corpus tests/store/fuzz/corpus >"$log" 2>&1; then
  cat "$log"
  echo "run-fuzz: the reader failed; the input is in tests/store/fuzz/crashes/" >&2
  exit 1
fi
tail -n 1 "$log"
