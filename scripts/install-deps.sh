#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Tovik needs.
# Skips what is already installed; works as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  libhidapi-dev libudev-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libpugixml-dev libcli11-dev nlohmann-json3-dev
  help2man
  # The user's manual: cmark-gfm makes it into HTML, xdg-open shows it in the desktop's browser.
  cmark-gfm xdg-utils
  # The Debian package: cpack's DEB generator computes the dependencies with dpkg-shlibdeps
  # (dpkg-dev), which reads the binaries with file; lintian checks the package.
  dpkg-dev file lintian
  clang libclang-rt-14-dev clang-format
  fonts-wqy-microhei
  xvfb xauth x11-utils imagemagick xdotool
  libxtst-dev
  # The desktop as users have it: Qt's Wayland plugin and Qt's own translations; a headless
  # compositor for the Wayland test; the metadata validators and the icon renderer.
  qt6-wayland qt6-translations-l10n weston xwayland
  desktop-file-utils appstream librsvg2-bin
  # A screen reader's view of the windows: the AT-SPI bus in a D-Bus session, read from Python.
  at-spi2-core dbus python3 python3-pyatspi
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: run as root or install sudo" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
