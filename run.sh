#!/usr/bin/env bash
# Builds the shell and starts it on the bundled sample menu. Where no display
# can be opened, it plays the shell's tour headless instead and names the
# pictures it took.
set -euo pipefail
here="$(pwd)"
repo="$(cd "$(dirname "$0")" && pwd)"
cd "$repo"
source tools/ensure-packages.sh
cmake --preset default >/dev/null
cmake --build --preset default
shell="$repo/build/default/corvane/corvane"
if [[ ! -x "$shell" ]]; then
  echo "run.sh: the shell is not built yet" >&2
  exit 1
fi
# Relative names on the command line are the user's, from where run.sh ran.
cd "$here"

# A backend or a script of the user's own choice is theirs to run.
if [[ -n "${QEL_BACKEND:-}" || -n "${QEL_SCRIPT:-}" ]] ||
   { [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; }; then
  exec "$shell" "$@"
fi

out="$repo/build/default/tour"
[[ "$out" =~ [[:space:]] ]] && out="$(mktemp -d)"
mkdir -p "$out"
rm -f "$out"/corvane-tour-*.png
script="$out/tour.script"
sed "s|^screenshot |screenshot $out/|" "$repo/corvane/tour.script" >"$script"
echo "run.sh: no display to open; touring the shell headless." >&2
status=0
# A script runs on a virtual clock; start it at this moment so the clock
# line shows today.
export QEL_CLOCK="${QEL_CLOCK:-$(date '+%Y-%m-%d %H:%M:%S')}"
QEL_BACKEND=headless QEL_SCRIPT="$script" "$shell" "$@" >"$out/tour.log" 2>&1 || status=$?
shots=("$out"/corvane-tour-*.png)
if [[ -e "${shots[0]}" ]]; then
  echo "Screenshots of the tour:"
  printf '  %s\n' "${shots[@]}"
fi
if (( status != 0 )); then
  echo "run.sh: the tour ended with status $status; its log is $out/tour.log" >&2
fi
exit "$status"
