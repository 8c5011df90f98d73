#include "overlay/touchlayout.h"

#include "overlay/racetexts.h"

#include <algorithm>

namespace {

const double margin = 12;
// The lap texts' baseline stands 30 above the bottom edge, their capitals 13 high; a line of
// small labels may stand over them. The brake's row keeps above all of it.
const double lapTextsRoom = 84;
// The width the laps' count, the last of the bottom texts, keeps for itself.
const double bottomTextsColumn = 120;
// The pause button's top: clear of the frame rate's letters, whose baseline is at 30.
const double pauseButtonTop = 40;

} // namespace

TouchLayout touchLayout(QSizeF view, bool steeringZones)
{
    const double w = view.width(), h = view.height();
    TouchLayout layout;
    layout.drive = QRectF(w - margin - touchPedalSize, h - margin - touchPedalSize, touchPedalSize, touchPedalSize);
    const double row = h - lapTextsRoom - margin - touchPedalSize;
    layout.brake = QRectF(margin, row, touchPedalSize, touchPedalSize);
    if (steeringZones) {
        layout.steerLeft = QRectF(layout.brake.right() + margin, row, touchPedalSize, touchPedalSize);
        layout.steerRight = QRectF(layout.steerLeft.right() + margin, row, touchPedalSize, touchPedalSize);
    }
    // One over the other left of the drive pedal, apart from it by two margins so that a
    // thumb on it does not reach them, and right of the bottom texts' four columns.
    const double column = layout.drive.left() - 2 * margin - touchButtonSize;
    layout.upright = QRectF(column, h - margin - touchButtonSize, touchButtonSize, touchButtonSize);
    layout.reset = QRectF(column, layout.upright.top() - margin - touchButtonSize, touchButtonSize, touchButtonSize);
    // On a narrow view (a phone held upright) there is no room beside the steering zones:
    // they stand over the drive pedal instead.
    const double leftRowEnd = (steeringZones ? layout.steerRight : layout.brake).right() + margin;
    const double bottomTextsEnd = lapCountTextPlace(int(h)).x() + bottomTextsColumn;
    if (column < std::max(leftRowEnd, bottomTextsEnd)) {
        const double x = w - margin - touchButtonSize;
        layout.upright = QRectF(x, layout.drive.top() - 2 * margin - touchButtonSize, touchButtonSize, touchButtonSize);
        layout.reset = QRectF(x, layout.upright.top() - margin - touchButtonSize, touchButtonSize, touchButtonSize);
    }
    // A fresh start throws the lap away: two margins left of "r", and left of the map where a
    // short view puts "r" beside it.
    double restartRight = layout.reset.left() - 2 * margin;
    const QRectF map(trackMapBox(view.toSize()));
    if (layout.reset.top() < map.bottom() && layout.reset.bottom() > map.top())
        restartRight = std::min(restartRight, map.left() - margin);
    layout.restart = QRectF(restartRight - touchButtonSize, layout.reset.top(), touchButtonSize, touchButtonSize);
    // Far from both thumbs' pedals, so that no thumb pauses the race by chance.
    layout.pause = QRectF(margin, pauseButtonTop, touchButtonSize, touchButtonSize);
    return layout;
}

std::array<PlacedControl, 8> placedControls(const TouchLayout &layout)
{
    return {{{Control::Forward, layout.drive},
             {Control::Back, layout.brake},
             {Control::SteerLeft, layout.steerLeft},
             {Control::SteerRight, layout.steerRight},
             {Control::Reset, layout.reset},
             {Control::Upright, layout.upright},
             {Control::Restart, layout.restart},
             {Control::Pause, layout.pause}}};
}

std::optional<Control> touchedControl(const TouchLayout &layout, QPointF at)
{
    for (const PlacedControl &placed : placedControls(layout))
        if (!placed.place.isEmpty() && placed.place.contains(at))
            return placed.control;
    return std::nullopt;
}
