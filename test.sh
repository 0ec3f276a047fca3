#!/usr/bin/env bash
# Builds and runs the whole test suite. Set QEL_PRESET=asan for the
# AddressSanitizer build.
set -euo pipefail
cd "$(dirname "$0")"
source tools/ensure-packages.sh

preset="${QEL_PRESET:-default}"
configure_args=()
if [[ -n "${CI:-}" ]]; then
  configure_args+=(-DQEL_WERROR=ON)
fi
cmake --preset "$preset" "${configure_args[@]}" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)" "$@"
