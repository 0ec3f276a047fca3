#!/usr/bin/env bash
# Builds and runs the whole test suite. Set QEL_PRESET=asan for the
# AddressSanitizer build.
#
# With CI set, two stages follow the suite: the whole suite again under
# AddressSanitizer, LeakSanitizer and UBSan (build/asan), and each fuzzer
# for 25 s (build/fuzz; their inputs are replayed by the suite itself). Any
# failing stage fails the script.
set -euo pipefail
cd "$(dirname "$0")"
qel_for_tests=1 source tools/ensure-packages.sh

preset="${QEL_PRESET:-default}"
# A tree that run.sh configured without the tests gets them back.
configure_args=(-DBUILD_TESTING=ON)
if [[ -n "${CI:-}" ]]; then
  configure_args+=(-DQEL_WERROR=ON)
fi
cmake --preset "$preset" "${configure_args[@]}" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)" "$@"

if [[ -n "${CI:-}" ]]; then
  echo "== sanitizers: the whole suite again under ASan, LSan and UBSan (build/asan)"
  # Leaks count as failures (LeakSanitizer runs at each test program's exit).
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
  cmake --preset asan -DQEL_WERROR=ON -DBUILD_TESTING=ON >/dev/null
  cmake --build --preset asan
  ctest --preset asan --output-on-failure -j "$(nproc)"

  echo "== fuzzing each parser for 25 s (build/fuzz)"
  tools/run-fuzz.sh 25
fi
