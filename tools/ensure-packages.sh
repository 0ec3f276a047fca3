# Sourced by test.sh and run.sh: installs the Debian packages the build
# needs (and, with qel_for_tests=1 as test.sh sets it, those of the tests:
# GoogleTest, Xvfb and the X tools, clang for fuzzing), or says which
# command would.
qel_packages=(
  cmake ninja-build g++ pkg-config python3
  libx11-dev libxext-dev libxfixes-dev libxrender-dev libxdamage-dev libxtst-dev libsm-dev libfreetype-dev
  libfontconfig-dev libpng-dev librsvg2-dev libncurses-dev
  nlohmann-json3-dev
  fonts-liberation2 fonts-dejavu-core
)
if [[ -n "${qel_for_tests:-}" ]]; then
  qel_packages+=(
    libgtest-dev libgmock-dev
    xvfb openbox xdotool x11-apps x11-utils
    clang-14 libclang-rt-14-dev
  )
fi
qel_missing=()
for p in "${qel_packages[@]}"; do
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
    echo "Missing packages. Run:" >&2
    echo "  sudo apt-get install -y ${qel_missing[*]}" >&2
    exit 1
  fi
fi
unset qel_packages qel_missing
