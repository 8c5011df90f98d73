#include "windows/stackedwindow.h"

#include "windows/coveredscreens.h"
#include "windows/windowplace.h"

#include <QApplication>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

bool windowed = false;
QMargins lastFrame;  // the window manager's frame around the last window of the game it framed

// The window manager's frame around the game's windows: as it frames one of them now, or as
// it framed the last one, or, before it has framed any, the style's title bar over a thin
// border.
QMargins frameAround(QWidget *widget)
{
    QList<QWidget *> windows{widget};
    windows << QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        const QWindow *handle = window->windowHandle();
        if (handle && window->isVisible() && !window->isFullScreen() && !handle->frameMargins().isNull())
            return handle->frameMargins();
    }
    if (!lastFrame.isNull())
        return lastFrame;
    const int border = 4;
    const int title = widget->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, widget);
    return QMargins(border, title + border, border, border);
}

// The frame's margins are the display's pixels rounded to whole logical ones, as is the
// window's place: a pixel more each way keeps the roundings on the screen.
QRect placeInTheMiddle(QWidget *widget, const QMargins &frame);

QRect availableArea(QWidget *widget)
{
    const QScreen *screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 480);
}

QRect placeInTheMiddle(QWidget *widget, const QMargins &frame)
{
    return designWindowPlace(availableArea(widget), frame + QMargins(1, 1, 1, 1));
}

// The window of the screen that opened this one, where it is shown as a window.
QWidget *windowBelow(QWidget *widget)
{
    QWidget *below = widget->parentWidget() ? widget->parentWidget()->window() : nullptr;
    return below && below->isVisible() && !below->isFullScreen() ? below : nullptr;
}

// A window, and the screens opened over it while it waited for its frame: each of those
// lies over it, as it was shown.
void placeWithThoseOver(QWidget *widget, const QRect &place)
{
    widget->setGeometry(place);
    for (QWidget *over : QApplication::topLevelWidgets())
        if (over != widget && over->property("stackedWindow").toBool() && windowBelow(over) == widget)
            placeWithThoseOver(over, place);
}

// Once the window manager has framed a window placed in the middle of the screen, it is
// placed again for the frame it has where that differs from the one assumed: a larger frame
// would reach past the screen's free area, a smaller one leave the window smaller than fits.
// A busy desktop may take a second or more to frame it, so the game looks until it has: one
// look at a fixed moment left the window at the assumed frame's size for good.
void fitToItsFrame(QWidget *widget, const QMargins &assumed)
{
    const QString name = QStringLiteral("fitToItsFrame");
    delete widget->findChild<QTimer *>(name, Qt::FindDirectChildrenOnly);
    QTimer *look = new QTimer(widget);
    look->setObjectName(name);
    look->setInterval(100);
    int looksLeft = 100;
    QObject::connect(look, &QTimer::timeout, widget, [widget, assumed, look, looksLeft]() mutable {
        const QWindow *handle = widget->windowHandle();
        if (!windowed || !handle || !widget->isVisible() || widget->isFullScreen() || --looksLeft < 0) {
            look->stop();
            look->deleteLater();
            return;
        }
        const QMargins framed = handle->frameMargins();
        if (framed.isNull())
            return;
        look->stop();
        look->deleteLater();
        lastFrame = framed;
        if (framed != assumed)
            placeWithThoseOver(widget, placeInTheMiddle(widget, framed));
    });
    look->start();
}

} // namespace

void setStackedWindow(QWidget *widget)
{
#ifdef Q_WS_MAEMO_5
    widget->setAttribute(Qt::WA_Maemo5StackedWindow);
#endif
    widget->setProperty("stackedWindow", true);
}

void showStackedWindow(QWidget *widget)
{
    if (!windowed) {
        // The whole screen also where no window manager makes it so.
        if (const QScreen *screen = widget->screen())
            widget->setGeometry(screen->geometry());
        widget->showFullScreen();
        letCoveredScreensGo(widget);
        return;
    }
    // Over the window of the screen under it, or the handset's design at the screen's scale
    // in the middle of the screen, frame and all.
    QWidget *below = windowBelow(widget);
    const QMargins frame = frameAround(widget);
    const QRect place = below ? below->geometry() : placeInTheMiddle(widget, frame);
    if (widget->isFullScreen())
        widget->showNormal();
    widget->setGeometry(place);
    widget->showNormal();
    if (!below)
        fitToItsFrame(widget, frame);
    letCoveredScreensGo(widget);
}

bool stackedWindowsWindowed()
{
    return windowed;
}

void setStackedWindowsWindowed(bool asWindows)
{
    windowed = asWindows;
}

void reshowStackedWindows()
{
    // Bottom first: each window is then placed over the one under it.
    QList<QWidget *> shown;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->property("stackedWindow").toBool() && widget->isVisible())
            shown << widget;
    const auto depth = [](const QWidget *widget) {
        int ancestors = 0;
        for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget())
            ++ancestors;
        return ancestors;
    };
    std::stable_sort(shown.begin(), shown.end(),
                     [&depth](const QWidget *a, const QWidget *b) { return depth(a) < depth(b); });
    for (QWidget *widget : shown)
        showStackedWindow(widget);
}
