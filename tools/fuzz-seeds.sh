#!/usr/bin/env bash
# Writes seeds of the configuration-file reader's fuzzer from menus the store
# itself saves (through corvane-cfg, which saves as the editor does): a new
# empty menu and the sample menu. The other seeds of the corpus are damaged
# files made by hand; they stay as they are.
# Usage: tools/fuzz-seeds.sh   (builds the default preset first)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target corvane-cfg >/dev/null
cfg=build/default/tools/corvane-cfg/corvane-cfg
out=tests/store/fuzz/corpus
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/new.json" <<'JSON'
{
  "settings": {"dateTime": true, "showIcons": true, "textSize": "medium"},
  "menu": {"title": "Main Menu", "items": []}
}
JSON
"$cfg" build "$tmp/new.json" -o "$out/new-menu.cfg"
"$cfg" build -D TESSMAR=/usr/bin/tessmar -D MENU=/tmp/CORVANE.CFG resources/sample-menu.json \
  -o "$out/sample-menu.cfg"
echo "fuzz-seeds: wrote $out/new-menu.cfg and $out/sample-menu.cfg"
