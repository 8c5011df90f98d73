#include "overlay/pausescreen.h"

#include "overlay/racetexts.h"
#include "overlay/touchlayout.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PauseScreen", text);
}

// Under the top texts' line, above the bottom texts' lines, and apart from the pause button
// in the top left corner and the map in the top right one.
const double panelTop = 44;
const double panelBottomRoom = 90;
const double panelWidth = 400;
const double gap = 12;

} // namespace

QString pausedTitle()
{
    return tr("Paused");
}

QStringList pauseHints(bool controller, bool touch)
{
    QStringList hints{tr("Space: go on   Escape: leave")};
    if (controller)
        hints << tr("Start: go on   B: leave");
    if (touch)
        hints << tr("Touch here: go on   Close: leave");
    return hints;
}

QRectF pausePanel(QSizeF view)
{
    const double left = touchLayout(view, false).pause.right() + gap;
    const double right = trackMapBox(view.toSize()).left() - gap;
    const double width = std::max(0.0, std::min(panelWidth, right - left));
    const double height = std::max(0.0, view.height() - panelTop - panelBottomRoom);
    // In the middle where it fits there, else as near to it as the corners let it.
    const double x = std::max(left, std::min((view.width() - width) / 2, right - width));
    return QRectF(x, panelTop, width, height);
}
