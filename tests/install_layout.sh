#!/bin/sh
# Installs the build into a scratch prefix and checks what a package of the game ships:
# the program under bin, a valid desktop entry and the icon it names.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*"; exit 1; }
[ -x "$prefix/bin/tarvola" ] || fail "no executable bin/tarvola"
desktop="$prefix/share/applications/tarvola.desktop"
[ -f "$desktop" ] || fail "no desktop entry"
desktop-file-validate "$desktop" || fail "desktop entry does not validate"
grep -qx 'Exec=tarvola' "$desktop" || fail "desktop entry does not start tarvola"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no icon named $icon"
echo "install layout: ok"
