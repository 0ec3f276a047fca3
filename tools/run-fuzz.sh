#!/usr/bin/env bash
# Builds the fuzzers with clang++-14 into build/fuzz and runs each for a
# bounded time (default 30 s) on its seed corpus. A target's inputs live in
# its folder: corpus/ (seeds) and crashes/ (what broke a rule once), both
# replayed by the ordinary test suite.
# Usage: tools/run-fuzz.sh [seconds per target] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-30}"
shift || true

# name, folder of its inputs, longest input
targets=(
  "store_fuzz_reader tests/store/fuzz 8192"
  "profile_fuzz tests/platform/kernel/fuzz 4096"
  "dospath_fuzz tests/platform/dos/fuzz 512"
  "cfgjson_fuzz tests/tools/fuzz/json 16384"
  "desktop_fuzz tests/tools/fuzz/desktop 4096"
  "script_fuzz tests/platform/backends/headless/fuzz 2048"
  "console_script_fuzz tests/platform/console/fuzz 2048"
)
wanted=("$@")

san="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_CXX_FLAGS="$san" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DQEL_FUZZ=ON >/dev/null

names=()
for t in "${targets[@]}"; do
  read -r name _ _ <<<"$t"
  if [[ ${#wanted[@]} -eq 0 || " ${wanted[*]} " == *" $name "* ]]; then names+=("$name"); fi
done
if [[ ${#names[@]} -eq 0 ]]; then
  echo "run-fuzz: no such target: ${wanted[*]}" >&2
  exit 2
fi
cmake --build build/fuzz --target "${names[@]}" -j "$(nproc)"

status=0
for t in "${targets[@]}"; do
  read -r name dir maxlen <<<"$t"
  [[ " ${names[*]} " == *" $name "* ]] || continue
  bin=$(find build/fuzz/tests -type f -name "$name" -perm -u+x | head -n 1)
  work="build/fuzz/corpus/$name"
  mkdir -p "$work" "$dir/crashes"
  cp -n "$dir"/corpus/* "$work"/ 2>/dev/null || true
  # The fuzzer's running commentary goes to a log, shown whole only when it
  # found something.
  log="build/fuzz/$name.log"
  if (cd "$dir" && "$OLDPWD/$bin" -max_total_time="$secs" -max_len="$maxlen" -timeout=10 \
      -rss_limit_mb=2048 -artifact_prefix=crashes/ "$OLDPWD/$work" corpus) >"$log" 2>&1; then
    echo "run-fuzz: $name: $(tail -n 1 "$log")"
  else
    cat "$log"
    echo "run-fuzz: $name failed; the input is in $dir/crashes/" >&2
    status=1
  fi
done
exit "$status"
