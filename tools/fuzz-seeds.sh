#!/usr/bin/env bash
# Writes seeds of the configuration-file reader's fuzzer from menus the store
# itself saves (through corvane-cfg, which saves as the editor does): a new
# empty menu and the sample menu. The other seeds of the corpus are damaged
# files made by hand; they stay as they are. Then the JSON fuzzer's seeds:
# the dump of every reader seed that the store reads, and the sample menu;
# and the desktop fuzzer's: the import tests' entries.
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

json=tests/tools/fuzz/json/corpus
for f in "$out"/*.cfg; do
  name=$(basename "$f" .cfg)
  if "$cfg" dump --json "$f" >"$tmp/$name.json" 2>/dev/null; then cp "$tmp/$name.json" "$json/dump-$name.json"; fi
done
cp resources/sample-menu.json "$json/sample-menu.json"
desktop=tests/tools/fuzz/desktop/corpus
for f in tests/tools/fixtures/applications/*.desktop tests/tools/fixtures/applications/*/*.desktop \
         tests/tools/fixtures/other/*.desktop; do
  cp "$f" "$desktop/$(basename "$(dirname "$f")")-$(basename "$f")"
done
echo "fuzz-seeds: wrote the seeds in $json and $desktop"
