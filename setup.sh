#!/bin/sh
# Installs the Debian packages that Tarvola needs to build, run and test, and to build
# and check its Debian package (debhelper, lintian, appstream).
# Safe to run again: it only calls apt-get when something is missing.
#
#   ./setup.sh                 install the packages
#   ./setup.sh install BUILD   also install the game built in BUILD under its install
#                              prefix, the sounds in the prefix's share/tarvola
#                              (/usr/local by default, so this needs root)
#   ./setup.sh soak            also install the soak's tools: valgrind, and stress-ng to
#                              load the machine (developers only, not the build or the CI)
set -eu

if [ "$(id -u)" -eq 0 ]; then
  as_root=""
else
  as_root="sudo"
fi

packages="
  cmake g++ make pkg-config git
  qtbase5-dev qtbase5-dev-tools libqt5opengl5-dev libxcb1-dev libxcb-randr0-dev
  qtwayland5
  libbullet-dev libtinyobjloader-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-tools
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  libgl-dev libgl1-mesa-dri
  libsdl2-dev
  xvfb xauth x11-utils fonts-dejavu-core desktop-file-utils libfaketime
  libx11-dev libxtst-dev
  pulseaudio pulseaudio-utils
  openbox xdotool
  sway wtype grim
  clang libclang-rt-14-dev
  scdoc librsvg2-bin groff-base man-db file
  strace
  debhelper dpkg-dev fakeroot lintian appstream
"
if [ "${1:-}" = soak ]; then
  packages="$packages valgrind stress-ng"
fi

missing=""
for package in $packages; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  case "$status" in
    "install ok installed") ;;
    *) missing="$missing $package" ;;
  esac
done

if [ -z "$missing" ]; then
  echo "setup: all packages are installed"
else
  echo "setup: installing$missing"
  $as_root apt-get update
  # shellcheck disable=SC2086
  $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
fi

if [ "${1:-}" = install ]; then
  build=${2:?usage: ./setup.sh install BUILD-DIRECTORY}
  echo "setup: installing the game from $build"
  $as_root cmake --install "$build"
fi
