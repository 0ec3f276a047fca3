# Sourced by run.sh: the programs the sample menu starts (a terminal, the
# desktop's opener and a browser for the files and folders it opens, the
# tools its items run). Installed when run as root; otherwise the apt-get
# line to run is printed and the shell starts all the same.
qel_runtime=(
  xterm xdg-utils dillo mailcap file
  man-db procps sudo x11-utils
)
qel_missing=()
for p in "${qel_runtime[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    qel_missing+=("$p")
  fi
done
if (( ${#qel_missing[@]} )); then
  if [[ "$(id -u)" == 0 ]]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${qel_missing[@]}"
  else
    echo "The sample menu's programs are not all installed. To have them:" >&2
    echo "  sudo apt-get install -y ${qel_missing[*]}" >&2
  fi
fi
unset qel_runtime qel_missing
