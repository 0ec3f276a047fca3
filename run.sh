#!/usr/bin/env bash
# Builds the programs and starts the shell on the bundled sample menu, or
# with "tessmar" first the menu editor (on the sample menu unless a file is
# named), or with "setup" the set-up program from the built distribution
# disk (build/default/disk, which is then drive A:). Where no display can be
# opened, it plays the program's tour headless instead (the shell's tour is
# followed by the editor's; the set-up's installs nothing) and names the
# pictures it took.
#
#   ./run.sh [corvane] [FILE]     the shell
#   ./run.sh tessmar [FILE]       the editor
#   ./run.sh setup                the set-up program
set -euo pipefail
here="$(pwd)"
repo="$(cd "$(dirname "$0")" && pwd)"
cd "$repo"
qel_for_run=1 source tools/ensure-packages.sh
# A first build on a machine without GoogleTest leaves the tests out
# (./test.sh brings them in); a tree configured before keeps its choice.
configure_args=()
if [[ ! -f build/default/CMakeCache.txt ]] &&
   ! dpkg-query -W -f='${Status}' libgtest-dev 2>/dev/null | grep -q "install ok installed"; then
  configure_args+=(-DBUILD_TESTING=OFF)
fi
cmake --preset default "${configure_args[@]}" >/dev/null
cmake --build --preset default

program=corvane
if [[ "${1:-}" == corvane || "${1:-}" == tessmar || "${1:-}" == setup ]]; then
  program="$1"
  shift
fi
# Each program's file and its tour.
binary() {
  if [[ "$1" == setup ]]; then echo "$repo/build/default/disk/SETUP.EXE"; else echo "$repo/build/default/$1/$1"; fi
}
tour_script() {
  if [[ "$1" == setup ]]; then echo "$repo/setupprog/tour.script"; else echo "$repo/$1/tour.script"; fi
}
sample="$repo/build/default/corvane/CORVANE.CFG"
for p in corvane tessmar setup; do
  if [[ ! -x "$(binary "$p")" ]]; then
    echo "run.sh: $p is not built yet" >&2
    exit 1
  fi
done
# The editor opens the sample menu unless told otherwise (beside it lies no
# CORVANE.CFG of its own).
args=("$@")
if [[ "$program" == tessmar && ${#args[@]} -eq 0 ]]; then
  args=("$sample")
fi
# Relative names on the command line are the user's, from where run.sh ran.
cd "$here"

# A backend or a script of the user's own choice is theirs to run.
if [[ -n "${QEL_BACKEND:-}" || -n "${QEL_SCRIPT:-}" ]] ||
   { [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; }; then
  exec "$(binary "$program")" "${args[@]}"
fi

out="$repo/build/default/tour"
[[ "$out" =~ [[:space:]] ]] && out="$(mktemp -d)"
mkdir -p "$out"
# A script runs on a virtual clock; start it at this moment so the clock
# line shows today.
export QEL_CLOCK="${QEL_CLOCK:-$(date '+%Y-%m-%d %H:%M:%S')}"
status=0

# Plays one program's tour: tour <program> <its arguments...>
tour() {
  local p="$1"
  shift
  rm -f "$out/$p"-tour-*.png
  local script="$out/$p-tour.script"
  sed "s|^screenshot |screenshot $out/|" "$(tour_script "$p")" >"$script"
  echo "run.sh: no display to open; touring $p headless." >&2
  local s=0
  QEL_BACKEND=headless QEL_SCRIPT="$script" "$(binary "$p")" "$@" >"$out/$p-tour.log" 2>&1 || s=$?
  local shots=("$out/$p"-tour-*.png)
  if [[ -e "${shots[0]}" ]]; then
    echo "Screenshots of the $p tour:"
    printf '  %s\n' "${shots[@]}"
  fi
  # The set-up's tour cancels: its status says nothing was installed.
  [[ "$p" == setup && $s == 1 ]] && s=0
  if (( s != 0 )); then
    echo "run.sh: the $p tour ended with status $s; its log is $out/$p-tour.log" >&2
    status=$s
  fi
}

if [[ "$program" == corvane ]]; then
  tour corvane "${args[@]}"
  # The editor's tour always runs on the sample menu: it never saves.
  tour tessmar "$sample"
else
  tour "$program" "${args[@]}"
fi
exit "$status"
