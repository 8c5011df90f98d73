#pragma once

// The moment a window's first frame is complete: after the paint event that drew it has
// returned, in the same turn of the event loop, so the frame is on its way to the display.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <functional>

inline long long monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// How long the player looks at the screen before pressing its button: "Apply" comes after the
// tuning screen has been up for a moment, as it does when a player presses it, and the bare
// window's button after the same moment.
const int lookBeforePressingMs = 500;

// Calls `done` once, with the time, when the watched widget has finished its first paint.
class FirstFrame : public QObject
{
public:
    FirstFrame(QObject *watched, std::function<void(long long)> done) : done(std::move(done))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            watched->removeEventFilter(this);
            // Runs as soon as the paint event has returned.
            QTimer::singleShot(0, this, [this] { done(monotonicNs()); });
        }
        return false;
    }

private:
    std::function<void(long long)> done;
    bool seen = false;
};
