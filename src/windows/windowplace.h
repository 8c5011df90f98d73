#ifndef WINDOWPLACE_H
#define WINDOWPLACE_H

#include <QMargins>
#include <QRect>

// Where a screen of the game opens as a window with no window of the game under it: the
// handset's 800 x 480 design at the scale the screen shows it (the toolkit's logical pixels
// are the design's), in the middle of the screen's free area. Where that area cannot hold
// it with the window manager's frame around it, as on a screen smaller than the handset's
// or a scaled one with a taskbar, the largest window of the design's shape that it can hold.
// The rectangle is the window's inside; with the frame around it, it lies within `available`.
QRect designWindowPlace(const QRect &available, const QMargins &frame);

#endif
