#pragma once

// What a paused race shows over its held picture: a pale panel in the middle of the view with
// "Paused", how to go on or leave with whatever the player has in hand, and the race's laps.
// The panel is also where a touch goes on.
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

QString pausedTitle();

// The keyboard's keys always; a controller's buttons while one is plugged in; the touch
// screen's way once the race has had a touch.
QStringList pauseHints(bool controller, bool touch);

// From under the top texts down to above the bottom ones, between the pause button in the
// top left corner and the map in the top right one, in the middle where it fits there.
QRectF pausePanel(QSizeF view);
