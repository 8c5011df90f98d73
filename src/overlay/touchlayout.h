#pragma once

// Where the race's touch controls lie on the view, in the design's pixels (the handset's
// 800 x 480 screen, whose 95 pixels are 9 mm): the drive pedal in the lower right corner, the
// brake pedal at the left edge just above the lap texts, with the two steering zones beside
// it where the keys steer, the small "r" and "u" buttons one over the other left of the
// drive pedal (over it on a narrow view), the fresh start's button left of "r", out of a
// thumb's way to "r" and "u", and the pause button in the top left corner under the frame
// rate. Nothing lies over the texts along the bottom or
// under the map in the top right corner; the "Close" button, across the middle of the view
// when shown, lies over none of them on the handset's screen and larger ones (on a shorter
// one it may cover some, and is pressed first).
#include "controls/racecontrols.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <optional>

const double touchPedalSize = 120;
const double touchButtonSize = 96;

struct TouchLayout
{
    QRectF drive;       // Forward, as "w" held
    QRectF brake;       // Back, as Down held: a brake, then reverse at a stop
    QRectF steerLeft;   // SteerLeft, as Left held; empty where a sensor steers
    QRectF steerRight;  // SteerRight
    QRectF reset;       // "r"
    QRectF upright;     // "u"
    QRectF restart;     // Backspace: a fresh start
    QRectF pause;       // Space: the race paused
};

TouchLayout touchLayout(QSizeF view, bool steeringZones);

// The control under a point of the view, if any.
std::optional<Control> touchedControl(const TouchLayout &layout, QPointF at);

// Each control's place, in the layout's order, for those that draw or test them all.
struct PlacedControl
{
    Control control;
    QRectF place;
};
std::array<PlacedControl, 8> placedControls(const TouchLayout &layout);
