# Sourced by test.sh and run.sh: installs the Debian packages the build
# needs; with qel_for_tests=1 (test.sh) also those of the tests (GoogleTest,
# Xvfb and the X tools, clang for fuzzing, the desktop entries' checker, tmux for
# the DOS console on a terminal); with qel_for_run=1 (run.sh) also
# the programs the sample menu starts (a terminal, the desktop's opener, a
# browser that also shows folders, the tools its items run). Run as another
# user, it says which command would: the build's packages are needed, the
# sample menu's are not.
qel_build_packages=(
  cmake ninja-build g++ pkg-config python3
  libx11-dev libxext-dev libxfixes-dev libxrender-dev libxdamage-dev libxtst-dev libsm-dev libfreetype-dev
  libfontconfig-dev libpng-dev librsvg2-dev libncurses-dev
  nlohmann-json3-dev
  fonts-liberation2 fonts-dejavu-core
)
qel_test_packages=(
  libgtest-dev libgmock-dev
  xvfb openbox xdotool x11-apps x11-utils
  clang-14 libclang-rt-14-dev
  desktop-file-utils
  tmux
)
qel_run_packages=(
  xterm xdg-utils dillo mailcap file
  man-db procps sudo x11-utils
)

# qel_install required|optional PACKAGE...
qel_install() {
  local need="$1" p
  shift
  local missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  (( ${#missing[@]} )) || return 0
  if [[ "$(id -u)" == 0 ]]; then
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  elif [[ "$need" == required ]]; then
    echo "Missing packages. Run:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  else
    echo "The sample menu's programs are not all installed. To have them:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
  fi
}

if [[ -n "${qel_for_tests:-}" ]]; then
  qel_install required "${qel_build_packages[@]}" "${qel_test_packages[@]}"
else
  qel_install required "${qel_build_packages[@]}"
fi
if [[ -n "${qel_for_run:-}" ]]; then
  qel_install optional "${qel_run_packages[@]}"
fi
unset -f qel_install
unset qel_build_packages qel_test_packages qel_run_packages
