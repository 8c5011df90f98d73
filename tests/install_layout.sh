#!/bin/sh
# Installs the build into a scratch root and checks what a package of the game ships:
# the program under bin, a valid desktop entry and the icon it names, and the two sounds
# at the fixed place the game reads them from.
set -eu
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

# DESTDIR keeps the absolute /opt/tarvola inside the scratch root as well.
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null

fail() { echo "FAIL: $*"; exit 1; }
prefix=$root/usr
[ -x "$prefix/bin/tarvola" ] || fail "no executable bin/tarvola"
desktop="$prefix/share/applications/tarvola.desktop"
[ -f "$desktop" ] || fail "no desktop entry"
desktop-file-validate "$desktop" || fail "desktop entry does not validate"
grep -qx 'Exec=tarvola' "$desktop" || fail "desktop entry does not start tarvola"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no icon named $icon"
for sound in engine.mp3 gamemusic.mp3; do
  [ -s "$root/opt/tarvola/$sound" ] || fail "no /opt/tarvola/$sound"
done
echo "install layout: ok"
