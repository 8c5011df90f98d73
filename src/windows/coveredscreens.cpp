#include "windows/coveredscreens.h"

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace {

// The smallest picture the toolkit keeps; nothing of it is shown before the next paint.
const QSize stubSize(1, 1);

// Whether a screen opened from this one (and so lying over it) covers it wholly.
bool coveredByOneOver(QWidget *screen)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window == screen || !window->isVisible() || !window->property("stackedWindow").toBool()
            || !window->geometry().contains(screen->geometry()))
            continue;
        for (QWidget *below = window->parentWidget(); below; below = below->parentWidget())
            if (below == screen)
                return true;
    }
    return false;
}

// A screen while a full-screen window covers it, from the first time one does to the end of
// the screen. The screen may still be painted while covered (as it goes inactive, say): each
// paint makes its picture full size again, so it is let go again after each. An exposure asks
// for the whole screen to be painted before anything is shown, so the toolkit makes the
// picture full size again instead of showing the stub.
class CoveredScreen : public QObject
{
public:
    explicit CoveredScreen(QWidget *screen) : QObject(screen), screen(screen)
    {
        setObjectName(QStringLiteral("coveredScreen"));
        screen->installEventFilter(this);
        screen->windowHandle()->installEventFilter(this);
    }
    void letPictureGo()
    {
        if (covered() && screen->backingStore() && !hasStub())
            screen->backingStore()->resize(stubSize);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == screen && event->type() == QEvent::Paint && covered())
            QTimer::singleShot(0, this, [this] { letPictureGo(); });
        else if (watched != screen && event->type() == QEvent::Expose && hasStub())
            screen->update();
        return false;
    }

private:
    bool covered() const { return screen->isVisible() && coveredByOneOver(screen); }
    bool hasStub() const { return screen->backingStore() && screen->backingStore()->size() == stubSize; }

    QWidget *const screen;
};

} // namespace

void letCoveredScreensGo(QWidget *over)
{
    for (QWidget *screen = over->parentWidget(); screen; screen = screen->parentWidget()) {
        screen = screen->window();
        if (!screen->property("stackedWindow").toBool() || !screen->windowHandle())
            continue;
        auto *covered = screen->findChild<CoveredScreen *>(QStringLiteral("coveredScreen"), Qt::FindDirectChildrenOnly);
        if (!covered)
            covered = new CoveredScreen(screen);
        covered->letPictureGo();
    }
}
