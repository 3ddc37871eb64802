#!/usr/bin/env bash
# Installs what building, running and testing need on a fresh Debian 12
# machine. Safe to run again: only missing packages are installed.
#   scripts/setup.sh           build + run dependencies
#   scripts/setup.sh --tests   also what the tests need
set -euo pipefail
cd "$(dirname "$0")/.."

build_packages=(
  build-essential cmake pkg-config git
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev libnotify-dev
  nlohmann-json3-dev libbrotli-dev libssl-dev libcurl4-openssl-dev
  espeak-ng
  # Scripts of the offered languages that the default fonts lack: Hindi, Bengali, Chinese.
  fonts-lohit-deva fonts-lohit-beng-bengali fonts-wqy-microhei
)
test_packages=(
  libgtest-dev googletest
  xvfb xauth webkit2gtk-driver openbox x11-utils xdotool wmctrl trayer imagemagick dbus-daemon
  chromium minisign
  g++-mingw-w64-x86-64 wine64 wine
)

packages=("${build_packages[@]}")
if [[ "${1:-}" == "--tests" ]]; then packages+=("${test_packages[@]}"); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then missing+=(nodejs npm); fi

if ((${#missing[@]})); then
  echo "Installing Debian packages: ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

node_major=$(node -p 'process.versions.node.split(".")[0]')
if ((node_major < 20)); then
  echo "Node.js 20 or newer is needed for the web client build (found $(node --version))." >&2
  exit 1
fi

# npm packages: reinstall only when the lock file changed since the last install.
install_npm() {
  local dir=$1
  [[ -f "$dir/package-lock.json" ]] || return 0
  if [[ ! -f "$dir/node_modules/.package-lock.json" || "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]]; then
    echo "Installing npm packages in $dir"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}
install_npm spa
for dir in tools/*/ tests/e2e/; do install_npm "${dir%/}"; done
