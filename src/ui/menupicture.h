#ifndef MENUPICTURE_H
#define MENUPICTURE_H

#include <QColor>
#include <QRectF>
#include <QSizeF>

class QImage;

// Where the menu's picture is drawn on a screen of any shape, its proportions kept: across
// the screen's whole width, in the middle of its height. On a screen wider than the picture
// its top and bottom fall off the screen alike; on a taller one (a phone held upright) bands
// are left above and below it.
QRectF menuPicturePlace(QSizeF picture, QSizeF screen);

// The colour a band beside the picture takes: the mean of the picture's top or bottom row,
// the sky above it and the road below. Black for an empty picture.
QColor pictureEdgeColour(const QImage &picture, bool top);

#endif
