/*
 * Scales the fixed design down, never up, to the room left inside the frame, then centres window
 * and frame together.
 */
#include "windows/windowplace.h"

#include <QSize>

#include <algorithm>

QRect designWindowPlace(const QRect &available, const QMargins &frame)
{
    const QSize design(800, 480);
    const int roomWidth = std::max(1, available.width() - frame.left() - frame.right());
    const int roomHeight = std::max(1, available.height() - frame.top() - frame.bottom());
    QSize size = design;
    if (size.width() > roomWidth || size.height() > roomHeight) {
        // The tighter side sets the scale for both: room of 700 x 360 gives min(0.875, 0.75), so
        // 600 x 360.
        const double fit = std::min(double(roomWidth) / design.width(), double(roomHeight) / design.height());
        size = QSize(std::max(1, int(design.width() * fit)), std::max(1, int(design.height() * fit)));
    }
    const int outerWidth = size.width() + frame.left() + frame.right();
    const int outerHeight = size.height() + frame.top() + frame.bottom();
    // When the frame alone overfills the area, the offset stays at zero, not negative.
    const int x = available.x() + std::max(0, (available.width() - outerWidth) / 2) + frame.left();
    const int y = available.y() + std::max(0, (available.height() - outerHeight) / 2) + frame.top();
    return QRect(QPoint(x, y), size);
}
