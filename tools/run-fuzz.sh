#!/usr/bin/env bash
# Builds the configuration-file reader's fuzzer with clang++-14 into
# build/fuzz and runs it for a bounded time (default 60 s) on the seed
# corpus. Crash inputs land in tests/store/fuzz/crashes/, which the ordinary
# test suite replays. Usage: tools/run-fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-60}"
out=build/fuzz
mkdir -p "$out/obj" "$out/corpus"
CXX="${CXX_FUZZ:-clang++-14}"
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer-no-link,address,undefined -I.)
srcs=(platform/kernel/*.cpp platform/dos/*.cpp platform/user/*.cpp platform/user/*/*.cpp
      platform/gdi/*.cpp store/*.cpp resources/store/*.cpp tests/store/fuzz/reader.cpp
      tests/store/fuzz/fuzz_reader.cpp)
objs=()
for s in "${srcs[@]}"; do
  [[ -f "$s" ]] || continue
  o="$out/obj/$(echo "$s" | tr '/' '_').o"
  if [[ ! -f "$o" || "$s" -nt "$o" ]]; then "$CXX" "${flags[@]}" -c "$s" -o "$o"; fi
  objs+=("$o")
done
libs=$(pkg-config --libs freetype2 fontconfig libpng x11 xext 2>/dev/null || true)
"$CXX" -fsanitize=fuzzer,address,undefined "${objs[@]}" $libs -o "$out/fuzz_reader"
cp -n tests/store/fuzz/corpus/* "$out/corpus/" 2>/dev/null || true
"$out/fuzz_reader" -max_total_time="$secs" -max_len=8192 -rss_limit_mb=1024 \
  -artifact_prefix=tests/store/fuzz/crashes/ "$out/corpus" tests/store/fuzz/corpus
