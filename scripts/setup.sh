#!/usr/bin/env bash
# Installs the Debian packages desktrio needs, when they are missing.
#   scripts/setup.sh build   what building and running needs
#   scripts/setup.sh test    that, and what the tests drive (X server, tmux, a CUPS server,
#                            a browser...)
#   scripts/setup.sh web     what `make web` needs (emscripten)
# As root the missing packages are installed with apt-get; otherwise the one apt-get line to
# run is printed and the script fails.
set -euo pipefail

build_packages=(
  cmake make g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libx11-dev libpng-dev libncurses-dev libcups2-dev
  libxtst-dev libxdamage-dev
  console-setup-linux gzip
  libintelrdfpmath-dev libdfp-dev
)
test_packages=(
  clang libclang-rt-14-dev clang-format
  xvfb xauth xdotool x11-utils tmux
  cups cups-client cups-filters poppler-utils
)
# The page (`make web`), and the browser its tests drive.
web_packages=(emscripten)
browser_packages=(chromium nodejs)

want=("${build_packages[@]}")
case "${1:-build}" in
  build) ;;
  web) want+=("${web_packages[@]}") ;;
  test) want+=("${test_packages[@]}" "${web_packages[@]}" "${browser_packages[@]}") ;;
  *) echo "usage: $0 build|test|web" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "desktrio needs these Debian packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Another process (a machine's own updates just after it starts) may hold the package
# manager's lock for a while: wait for it rather than fail.
apt=(apt-get -o DPkg::Lock::Timeout=600)
if ! "${apt[@]}" install -y --no-install-recommends "${missing[@]}"; then
  "${apt[@]}" update
  "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
fi
