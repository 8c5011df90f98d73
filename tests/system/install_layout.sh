#!/bin/sh
# Installs the build into a scratch root and checks what a package of the game ships:
# the program under bin, a valid desktop entry and the icon it names (drawn and at the
# pictures' sizes), valid AppStream metadata, the manual page, and the two sounds in the
# game's data folder that the program was built to look in, none of it outside the prefix.
#   install_layout.sh BUILD PREFIX DATADIR   (the build's install prefix and sounds' folder)
set -eu
build=$1
prefix=$2
datadir=$3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

DESTDIR=$root cmake --install "$build" >/dev/null

fail() { echo "FAIL: $*"; exit 1; }
prefix=$root$prefix
[ -x "$prefix/bin/tarvola" ] || fail "no executable bin/tarvola"
desktop="$prefix/share/applications/tarvola.desktop"
[ -f "$desktop" ] || fail "no desktop entry"
desktop-file-validate "$desktop" || fail "desktop entry does not validate"
grep -qx 'Exec=tarvola' "$desktop" || fail "desktop entry does not start tarvola"
icon=$(sed -n 's/^Icon=//p' "$desktop")
icons=$prefix/share/icons/hicolor
[ -f "$icons/scalable/apps/$icon.svg" ] || fail "no icon named $icon"
for size in 16 22 24 32 48 64 128 256; do
  picture=$icons/${size}x${size}/apps/$icon.png
  file "$picture" | grep -q "PNG image data, $size x $size," || fail "no $size x $size picture of $icon"
done
metainfo=$(ls "$prefix"/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net --pedantic "$metainfo" >/dev/null || fail "metainfo does not validate"
grep -q "<launchable type=\"desktop-id\">tarvola.desktop</launchable>" "$metainfo" \
  || fail "metainfo does not name the desktop entry"
[ -s "$prefix/share/man/man6/tarvola.6" ] || fail "no manual page in section 6"
for sound in engine.mp3 gamemusic.mp3; do
  [ -s "$root$datadir/$sound" ] || fail "no $datadir/$sound"
done
# Where /opt/tarvola lacks them, the game plays the sounds from the folder it was built with:
# the installed game says where it looks.
looks=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/tarvola" --help | sed -n 's/^The sounds are played from .*: //p')
[ "$looks" = "/opt/tarvola, $datadir." ] || fail "the game looks for its sounds in \"$looks\", not in /opt/tarvola, then $datadir"
outside=$(cd "$root" && find . ! -type d ! -path ".$2/*")
[ -z "$outside" ] || fail "installed outside the prefix: $outside"
echo "install layout: ok"
