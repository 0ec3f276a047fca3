#!/usr/bin/env bash
# Builds the shell and starts it on the bundled sample menu.
set -euo pipefail
cd "$(dirname "$0")"
source tools/ensure-packages.sh
cmake --preset default >/dev/null
cmake --build --preset default
shell="build/default/corvane/corvane"
if [[ ! -x "$shell" ]]; then
  echo "run.sh: the shell is not built yet" >&2
  exit 1
fi
exec "$shell" "$@"
