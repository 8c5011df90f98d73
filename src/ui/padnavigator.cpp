#include "ui/padnavigator.h"

#include "device/gamepad.h"
#include "ui/focusframe.h"
#include "ui/screenkeys.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>

#include <chrono>

namespace {

long long steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool openedFrom(const QWidget *window, const QWidget *menu)
{
    for (const QWidget *up = window; up; up = up->parentWidget())
        if (up == menu)
            return true;
    return false;
}

int depthOf(const QWidget *widget)
{
    int depth = 0;
    for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget())
        ++depth;
    return depth;
}

bool takesTabFocus(const QWidget *screen, const QWidget *widget)
{
    return widget != screen && widget->window() == screen && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus
        && widget->isVisibleTo(screen) && widget->isEnabled() && !widget->focusProxy();
}

// The widget Tab (or Backtab) gives the focus to from `from`, or from the screen itself.
QWidget *nextInTabOrder(QWidget *screen, QWidget *from, bool forward)
{
    QWidget *start = from ? from : screen;
    QWidget *widget = start;
    // The chain is a ring through every widget of the screen; the count only guards it.
    for (int count = 0; count < 10000; ++count) {
        widget = forward ? widget->nextInFocusChain() : widget->previousInFocusChain();
        if (!widget || widget == start)
            return nullptr;
        if (takesTabFocus(screen, widget))
            return widget;
    }
    return nullptr;
}

} // namespace

PadNavigator::PadNavigator(QWidget *menu) : QObject(menu), menu(menu)
{
    setObjectName(QStringLiteral("padNavigator"));
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &PadNavigator::look);
    menu->installEventFilter(this);
}

PadNavigator::~PadNavigator()
{
    timer.stop();
    gamepad.reset();
}

PadNavigator *PadNavigator::of(QWidget *menu)
{
    return menu->findChild<PadNavigator *>(QString(), Qt::FindDirectChildrenOnly);
}

bool PadNavigator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == menu && event->type() == QEvent::Paint && !started) {
        started = true;
        // Once the frame is drawn, and after the music the same frame starts.
        QTimer::singleShot(0, this, [this] { QTimer::singleShot(0, this, &PadNavigator::start); });
    } else if (watched == menu && event->type() == QEvent::Show && gamepad && paused) {
        QTimer::singleShot(0, this, &PadNavigator::look);
    } else if (watched == awaited && event->type() == QEvent::Hide) {
        QTimer::singleShot(0, this, &PadNavigator::look);
    }
    return QObject::eventFilter(watched, event);
}

void PadNavigator::start()
{
    gamepad = std::make_unique<Gamepad>();
    if (!gamepad->available()) {
        gamepad.reset();
        return;
    }
    look();
}

QWidget *PadNavigator::servedScreen()
{
    QWidget *front = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !window->property("stackedWindow").toBool())
            continue;
        if (!openedFrom(window, menu))
            continue;
        const bool deeper = !front || depthOf(window) > depthOf(front);
        const bool asDeepAndActive = front && depthOf(window) == depthOf(front) && window->isActiveWindow();
        if (deeper || asDeepAndActive)
            front = window;
    }
    if (front && ScreenKeys::of(front))
        return front;
    timer.stop();
    if (!paused)
        restartPadNavigation(navigation);
    paused = true;
    if (front)
        waitFor(front);
    return nullptr;
}

void PadNavigator::waitFor(QWidget *window)
{
    if (awaited == window)
        return;
    if (awaited)
        awaited->removeEventFilter(this);
    awaited = window;
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &PadNavigator::look); });
}

void PadNavigator::look()
{
    if (!gamepad || !servedScreen())
        return;
    const long long now = steadyNs();
    if (paused) {
        // Plugged in or pulled out while the race read the controllers.
        paused = false;
        gamepad->lookAgain();
    }
    gamepad->poll(now, raceInputs);
    gamepad->readMenuInputs(menuInputs);
    ++readCount;
    for (const PadStep &step : padSteps(navigation, menuInputs, now)) {
        // A step may open a screen or a race, or close one.
        QWidget *screen = servedScreen();
        if (!screen)
            return;
        act(screen, step);
    }
    if (!servedScreen())
        return;
    const int every = gamepad->connected() > 0 ? readEveryWithPad : readEveryWithout;
    if (!timer.isActive() || timer.interval() != every)
        timer.start(every);
}

void PadNavigator::act(QWidget *screen, const PadStep &step)
{
    if (!screen->isActiveWindow())
        screen->activateWindow();
    QWidget *focused = screen->focusWidget();
    if (focused && !takesTabFocus(screen, focused))
        focused = nullptr;

    switch (step.move) {
    case PadMove::Up:
    case PadMove::Down:
        moveFocus(screen, focused, step.move == PadMove::Down);
        break;
    case PadMove::Left:
    case PadMove::Right:
        if (QAbstractSlider *slider = qobject_cast<QAbstractSlider *>(focused)) {
            const int by = padSliderStep(step.repeat, slider->singleStep(), slider->minimum(), slider->maximum());
            slider->setValue(slider->value() + (step.move == PadMove::Right ? by : -by));
        } else {
            moveFocus(screen, focused, step.move == PadMove::Right);
        }
        break;
    case PadMove::Press:
        if (QAbstractButton *button = qobject_cast<QAbstractButton *>(focused))
            button->click();
        break;
    case PadMove::Back:
        if (const ScreenKeys *keys = ScreenKeys::of(screen)) {
            QAbstractButton *back = keys->wayBack();
            if (back && back->isVisible() && back->isEnabled())
                back->click();
        }
        break;
    }

    // A press may have closed the screen, which then goes at the next turn of the loop.
    if (screen->isVisible())
        if (QWidget *now = screen->focusWidget(); now && takesTabFocus(screen, now))
            FocusFrame::of(screen, true)->ring(now);
}

void PadNavigator::moveFocus(QWidget *screen, QWidget *focused, bool forward)
{
    if (QWidget *next = nextInTabOrder(screen, focused, forward))
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}
