#!/bin/sh
# Takes the README's pictures: the menu, the settings screen and a race on displays of
# 640 x 360, 800 x 480, 1280 x 720, 1920 x 1080 and 3840 x 2160, and a phone's 720 x 1440 held
# upright, each with the openbox window manager running as a desktop's would. The pictures
# come out as committed only with what they were taken with: DejaVu Sans as fontconfig's
# sans-serif (the game's texts and openbox's title bars) and openbox's own default
# configuration, not the user's.
#   tools/screens/shoot.sh BUILD-DIRECTORY OUTDIR [width]
set -eu
build=$1
out=$2
width=${3:-}
sans=$(fc-match -f '%{family[0]}' sans-serif)
if [ "$sans" != "DejaVu Sans" ]; then
  echo "shoot.sh: fontconfig's sans-serif is $sans, not DejaVu Sans (install fonts-dejavu-core)" >&2
  exit 1
fi
for size in 640x360 800x480 1280x720 1920x1080 3840x2160 720x1440; do
  xvfb-run -a -s "-screen 0 ${size}x24" sh -c '
    openbox --config-file /etc/xdg/openbox/rc.xml >/dev/null 2>&1 &
    wm=$!
    sleep 1
    "$1"/tools/screens/screens "$2" $3
    status=$?
    kill $wm
    exit $status' shoot "$build" "$out" "$width"
done
