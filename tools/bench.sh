#!/usr/bin/env bash
# The benchmark: the shell against the smallest X clients, side by side in
# one run, under an Xvfb and openbox of its own. Prints one table of figures
# and the ratios the performance goals are stated in (README, "Performance").
#
#   tools/bench.sh [--quick] [--rounds N] [--build-dir DIR]
#
# Start-up (to the first map and to the last pixel painted, peak RSS) of
# xlogo, dmenu -l 30 and corvane at 1280 x 1024, and corvane at 3840 x 2160;
# a folder opened and closed by key at both sizes; wake-ups and CPU while
# idle with the clock shown, beside xclock -update 1, and with the clock off;
# corvane-cfg build, dump and check of the largest menu against cp of the
# same bytes, and whether that menu with an icon on every item loads.
# Medians of N interleaved rounds (11). --quick runs one short round of
# everything on a small menu: it proves the benchmark works, its figures
# mean nothing. Without --build-dir it builds the default preset first.
# xlogo, xclock and dmenu are installed when run as root.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
quick=0
rounds=11
build=""
while (($#)); do
  case "$1" in
    --quick) quick=1; rounds=1 ;;
    --rounds) rounds="$2"; shift ;;
    --build-dir) build="$2"; shift ;;
    *) echo "usage: tools/bench.sh [--quick] [--rounds N] [--build-dir DIR]" >&2; exit 2 ;;
  esac
  shift
done
if [[ -z "$build" ]]; then
  build="$src/build/${QEL_PRESET:-default}"
  (cd "$src" && cmake --preset "${QEL_PRESET:-default}" >/dev/null &&
     cmake --build --preset "${QEL_PRESET:-default}" --target corvane corvane-cfg xprobe sample-menu >/dev/null)
fi
xprobe="$build/tools/bench/xprobe"
corvane="$build/corvane/corvane"
cfgtool="$build/tools/corvane-cfg/corvane-cfg"
for f in "$xprobe" "$corvane" "$cfgtool" "$build/corvane/CORVANE.CFG"; do
  [[ -x "$f" || -f "$f" ]] || { echo "bench: $f is not built" >&2; exit 2; }
done

# The other programs, from Debian (not in a quick run: it proves the script).
need=()
command -v xlogo >/dev/null && command -v xclock >/dev/null || need+=(x11-apps)
command -v dmenu >/dev/null || need+=(suckless-tools)
command -v Xvfb >/dev/null || need+=(xvfb)
command -v openbox >/dev/null || need+=(openbox)
if ((${#need[@]})) && ((!quick)) && [[ "$(id -u)" == 0 ]]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi
# Without an X server to start, a quick run (the test suite's) is skipped
# (77) unless CI is set, as the X11 tests are.
no_x() {
  echo "bench: $1" >&2
  if ((quick)) && [[ -z "${CI:-}" ]]; then exit 77; fi
  exit 2
}
if ! command -v Xvfb >/dev/null || ! command -v openbox >/dev/null; then
  no_x "Xvfb and openbox are needed (apt-get install xvfb openbox)"
fi

work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The shell's own world: a WIN.INI and a runtime directory of the run's.
mkdir -p "$work/rt" "$work/home"
chmod 700 "$work/rt"
# The shell alone: on a desktop the MS-DOS Executive is started once, by the
# first program of the session, not by each start measured here.
printf '[Qel]\nExecutive=\n' >"$work/win.ini"
export XDG_RUNTIME_DIR="$work/rt" QEL_WININI="$work/win.ini" HOME="$work/home"
unset QEL_BACKEND QEL_SCRIPT QEL_SCALE QEL_SCREEN

# Starts Xvfb of the given size with openbox; sets DISPLAY.
start_x() {
  local fifo="$work/displayfd.$1"
  : >"$fifo"
  Xvfb -displayfd 5 -screen 0 "$1x24" -nolisten tcp 5>"$fifo" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [[ -s "$fifo" ]] && break; sleep 0.05; done
  [[ -s "$fifo" ]] || no_x "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$fifo")"
  openbox >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
  done
  sleep 0.2
}
stop_x() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  pids=()
}

quiet=300 seconds=10 settle=1500
((quick)) && quiet=100 seconds=0.5 settle=200

median() { sort -g | awk '{v[NR] = $1} END {if (NR) print v[int((NR + 1) / 2)]; else print "-"}'; }
# field NAME of xprobe's output
field() { awk -v k="$1" '{for (i = 1; i < NF; i++) if ($i == k) print $(i + 1)}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (a == "-" || b == "-" || b + 0 == 0) print "-"; else printf "%.2f", a / b}'; }
mb() { awk -v k="$1" 'BEGIN {if (k == "-") print "-"; else printf "%.1f", k / 1024}'; }

seq 1 100 | sed 's/^/item /' >"$work/items.txt"
declare -A res

# One start-up: NAME then the command. Appends mapped, painted, rss.
start_once() {
  local name="$1"
  shift
  local out
  if out="$("$xprobe" start --quiet "$quiet" --stdin "$work/items.txt" -- "$@" 2>/dev/null)"; then
    res[$name.mapped]+="$(echo "$out" | field mapped_ms) "
    res[$name.painted]+="$(echo "$out" | field painted_ms) "
    res[$name.rss]+="$(echo "$out" | field rss_kb) "
  fi
}
med() { echo "${res[$1]:-}" | tr ' ' '\n' | grep . | median || echo "-"; }

# The folder test's menu: clock off, icons on, a folder behind F.
folder_items=""
for i in $(seq 1 30); do
  k=$(printf '%s' "ABCDEGHIJKLMNOPQRSTUVWXYZ01234" | cut -c"$i")
  folder_items+="${folder_items:+,}{\"kind\":\"program\",\"name\":\"Program $i\",\"key\":\"$k\",\"description\":\" - an item\",\"program\":\"C:\\\\BIN\\\\P$i.EXE\"}"
done
cat >"$work/folder.json" <<EOF
{"settings": {"caption": "Bench", "dateTime": false, "showIcons": true, "screenSaver": false},
 "menu": {"title": "Top", "items": [
  {"kind": "program", "name": "Editor", "key": "E", "description": " - a program", "program": "C:\\\\BIN\\\\ED.EXE"},
  {"kind": "folder", "name": "Folder", "key": "F", "description": " - thirty programs",
   "folder": {"title": "Folder", "items": [$folder_items]}}]}}
EOF
cp "$build/corvane/CORVANE.CFG" "$work/SAMPLE.CFG"
"$cfgtool" build "$work/folder.json" -o "$work/FOLDER.CFG" >/dev/null
# The sample menu with the clock off.
"$cfgtool" dump --json "$work/SAMPLE.CFG" | sed 's/"dateTime": true/"dateTime": false/' >"$work/noclock.json"
"$cfgtool" build "$work/noclock.json" -o "$work/NOCLOCK.CFG" >/dev/null

keys_once() {
  local size="$1"
  local out
  if out="$("$xprobe" keys --quiet "$quiet" --keys f,BackSpace --rounds "$rounds" -- "$corvane" "$work/FOLDER.CFG" 2>/dev/null)"; then
    res[open.$size]="$(echo "$out" | awk '$2 == "f" {print $4}')"
    res[back.$size]="$(echo "$out" | awk '$2 == "BackSpace" {print $4}')"
  fi
}

idle_once() {
  local name="$1"
  shift
  local out
  if out="$("$xprobe" idle --quiet "$quiet" --seconds "$seconds" --settle "$settle" -- "$@" 2>/dev/null)"; then
    res[$name.wake]="$(echo "$out" | field wakeups_per_s)"
    res[$name.cpu]="$(echo "$out" | field cpu_ms_per_s)"
  fi
}

have() { command -v "$1" >/dev/null; }

# ---- 1280 x 1024 ------------------------------------------------------------
start_x 1280x1024
for ((r = 0; r < rounds; r++)); do
  have xlogo && start_once xlogo xlogo
  have dmenu && start_once dmenu dmenu -l 30
  start_once corvane "$corvane" "$work/SAMPLE.CFG"
done
keys_once small
idle_once corvane "$corvane" "$work/SAMPLE.CFG"
have xclock && idle_once xclock xclock -update 1
idle_once noclock "$corvane" "$work/NOCLOCK.CFG"
stop_x

# ---- 3840 x 2160 ------------------------------------------------------------
start_x 3840x2160
for ((r = 0; r < rounds; r++)); do
  start_once corvane4k "$corvane" "$work/SAMPLE.CFG"
done
keys_once large
stop_x

# ---- The store at scale -----------------------------------------------------
small=0
((quick)) && small=1
awk -v small=$small -f "$src/tools/bench/maxmenu.awk" >"$work/max.json"
awk -v small=$small -v icons=1 -f "$src/tools/bench/maxmenu.awk" >"$work/maxicons.json"
"$cfgtool" build "$work/max.json" -o "$work/MAX.CFG" >/dev/null

ms() { # runs the command, prints its wall time in ms
  local t0=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || true
  awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN {printf "%.2f\n", (b - a) * 1000}'
}
for ((r = 0; r < rounds; r++)); do
  res[cp]+="$(ms cp "$work/MAX.CFG" "$work/COPY.CFG") "
  res[cpjson]+="$(ms cp "$work/max.json" "$work/copy.json") "
  res[build]+="$(ms "$cfgtool" build "$work/max.json" -o "$work/BUILT.CFG") "
  res[dump]+="$(ms "$cfgtool" dump --json "$work/MAX.CFG") "
  res[check]+="$(ms "$cfgtool" check "$work/MAX.CFG") "
done
icons_build="no" icons_tool="no" icons_shell="no"
if "$cfgtool" build "$work/maxicons.json" -o "$work/MAXICONS.CFG" >/dev/null 2>&1; then
  icons_build="yes"
  "$cfgtool" dump --json "$work/MAXICONS.CFG" >/dev/null 2>&1 && icons_tool="yes"
  printf 'screenshot %s\nquit\n' "$work/shot.png" >"$work/load.script"
  QEL_SCRIPT="$work/load.script" "$corvane" "$work/MAXICONS.CFG" >/dev/null 2>&1 && [[ -s "$work/shot.png" ]] &&
    icons_shell="yes"
fi
size_mb=$(mb $(($(stat -c %s "$work/MAX.CFG") / 1024)))
json_mb=$(mb $(($(stat -c %s "$work/max.json") / 1024)))

# ---- The table --------------------------------------------------------------
xp=$(med xlogo.painted) dp=$(med dmenu.painted) cp1=$(med corvane.painted) cp4=$(med corvane4k.painted)
echo
echo "Corvane benchmark: $(uname -m), $(nproc) cores, $(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo 2>/dev/null)"
((quick)) && echo "(quick run: one round, small menus; the figures mean nothing)"
echo "medians of $rounds rounds"
echo
printf '%-34s %10s %10s %12s\n' "start-up" "mapped ms" "painted ms" "peak RSS MB"
for p in xlogo dmenu corvane corvane4k; do
  label=$p
  case $p in
    dmenu) label="dmenu -l 30" ;;
    corvane) label="corvane, sample menu" ;;
    corvane4k) label="corvane at 3840 x 2160" ;;
  esac
  printf '%-34s %10s %10s %12s\n' "$label" "$(med $p.mapped)" "$(med $p.painted)" "$(mb "$(med $p.rss)")"
done
echo
printf '%-34s %10s %10s\n' "folder by key (to the last pixel)" "open ms" "back ms"
printf '%-34s %10s %10s\n' "corvane at 1280 x 1024" "${res[open.small]:--}" "${res[back.small]:--}"
printf '%-34s %10s %10s\n' "corvane at 3840 x 2160" "${res[open.large]:--}" "${res[back.large]:--}"
echo
printf '%-34s %10s %10s\n' "idle" "wake-ups/s" "CPU ms/s"
printf '%-34s %10s %10s\n' "corvane, clock shown" "${res[corvane.wake]:--}" "${res[corvane.cpu]:--}"
printf '%-34s %10s %10s\n' "xclock -update 1" "${res[xclock.wake]:--}" "${res[xclock.cpu]:--}"
printf '%-34s %10s %10s\n' "corvane, clock off" "${res[noclock.wake]:--}" "${res[noclock.cpu]:--}"
echo
c=$(med cp) cj=$(med cpjson)
printf '%-34s %10s %10s\n' "store: $size_mb MB menu ($json_mb MB JSON)" "ms" "x cp"
printf '%-34s %10s %10s\n' "cp of the file" "$c" "1.00"
printf '%-34s %10s %10s\n' "cp of the JSON" "$cj" "$(ratio "$cj" "$c")"
printf '%-34s %10s %10s\n' "corvane-cfg build" "$(med build)" "$(ratio "$(med build)" "$c")"
printf '%-34s %10s %10s\n' "corvane-cfg dump --json" "$(med dump)" "$(ratio "$(med dump)" "$c")"
printf '%-34s %10s %10s\n' "corvane-cfg check" "$(med check)" "$(ratio "$(med check)" "$c")"
echo "an icon on every item: build $icons_build, dump $icons_tool, the shell loads it $icons_shell"
echo
echo "goals"
printf '  %-52s %8s  %s\n' "start-up painted / xlogo's" "$(ratio "$cp1" "$xp")" "<= 1.3"
printf '  %-52s %8s  %s\n' "start-up painted / dmenu's" "$(ratio "$cp1" "$dp")" "< 1"
printf '  %-52s %8s  %s\n' "3840 x 2160 painted - 1280 x 1024 painted, ms" \
  "$(awk -v a="$cp4" -v b="$cp1" 'BEGIN {if (a == "-" || b == "-") print "-"; else printf "%.1f", a - b}')" "<= 10"
printf '  %-52s %8s  %s\n' "folder open at 3840 x 2160, ms" "${res[open.large]:--}" "<= 4"
printf '  %-52s %8s  %s\n' "folder open at 1280 x 1024, ms" "${res[open.small]:--}" "<= 2"
printf '  %-52s %8s  %s\n' "peak RSS at 1280 x 1024, MB" "$(mb "$(med corvane.rss)")" "<= 8"
printf '  %-52s %8s  %s\n' "peak RSS at 3840 x 2160, MB" "$(mb "$(med corvane4k.rss)")" "<= 12"
printf '  %-52s %8s  %s\n' "wake-ups per second with the clock" "${res[corvane.wake]:--}" "1"
printf '  %-52s %8s  %s\n' "CPU with the clock / xclock's" "$(ratio "${res[corvane.cpu]:--}" "${res[xclock.cpu]:--}")" "<= 1"
printf '  %-52s %8s  %s\n' "build, dump, check / cp (the largest)" \
  "$(ratio "$(printf '%s\n' "$(med build)" "$(med dump)" "$(med check)" | sort -g | tail -n1)" "$c")" "<= 5"

# A quick run proves the benchmark works: each of the shell's figures came.
if ((quick)); then
  for f in "$cp1" "$cp4" "${res[open.small]:--}" "${res[open.large]:--}" "${res[corvane.wake]:--}" \
           "$(med build)" "$(med dump)" "$(med check)"; do
    if [[ "$f" == "-" || -z "$f" ]]; then
      echo "bench: a measurement of the shell gave no figure" >&2
      exit 1
    fi
  done
fi
