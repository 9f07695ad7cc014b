#!/usr/bin/env bash
# Installs the Debian packages desktrio needs, when they are missing.
#   scripts/setup.sh build   what building and running needs
#   scripts/setup.sh test    that, and what the tests drive (X server, tmux, a CUPS server,
#                            a browser...), and the page's test modules (npm)
#   scripts/setup.sh web     what `make web` needs (emscripten)
# As root the missing packages are installed with apt-get; otherwise the one apt-get line to
# run is printed and the script fails.
set -euo pipefail

build_packages=(
  cmake make g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libx11-dev libpng-dev libncurses-dev libcups2-dev
  libxtst-dev libxdamage-dev libnotify-dev
  console-setup-linux gzip
  libintelrdfpmath-dev libdfp-dev
)
test_packages=(
  clang libclang-rt-14-dev clang-format
  xvfb xauth xdotool x11-utils tmux dbus-daemon dbus-bin desktop-file-utils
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

# The page's tests drive chromium with playwright-core, from the npm registry at the version
# package-lock.json names (it brings no browser of its own).
npm_modules() {
  [ "${1:-build}" = test ] || return 0
  local dir
  dir="$(cd "$(dirname "$0")/.." && pwd)/host/ui/web/tests"
  if [ ! -d "$dir/node_modules/playwright-core" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules" ]; then
    # playwright-core needs Node.js 20 or later, which Debian 12's own nodejs (18, without
    # npm) is not: there the page's tests are skipped, and every other test runs.
    if ! command -v npm >/dev/null ||
       ! node -e 'process.exit(Number(process.versions.node.split(".")[0]) >= 20 ? 0 : 1)' 2>/dev/null; then
      echo "desktrio's page tests need Node.js 20 or later with npm; ctest skips them here" >&2
      return 0
    fi
    (cd "$dir" && npm ci --no-audit --no-fund)
  fi
}

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  npm_modules "${1:-build}"
  exit 0
fi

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
npm_modules "${1:-build}"
