#include "race/racepause.h"

#include <QGuiApplication>
#include <QTimer>

namespace {
// Often enough that the controller's button goes on at once to the player, seldom enough
// that a paused race costs next to nothing.
const int padPollMs = 100;
}

RacePause::RacePause(QObject *parent) : QObject(parent)
{
    padPoll = new QTimer(this);
    padPoll->setInterval(padPollMs);
    connect(padPoll, &QTimer::timeout, this, &RacePause::padPollDue);
    // A suspended or inactive application: a phone's call, its lock screen, another program.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationInactive || state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden)
            emit applicationLeft();
    });
}

RacePause::~RacePause() = default;

qint64 RacePause::useClock(std::function<qint64()> clock)
{
    const qint64 before = otherClock ? now() : 0;
    otherClock = std::move(clock);
    raceClock = PauseClock();
    padPoll->stop();
    return before;
}

bool RacePause::pause(bool tickRunning, bool readsPads)
{
    if (ended || paused())
        return false;
    raceClock.pause(otherClock());
    tickWasRunning = tickRunning;
    if (readsPads)
        padPoll->start();
    return true;
}

bool RacePause::goOn(bool &tickRunning)
{
    if (!paused())
        return false;
    raceClock.goOn(otherClock());
    padPoll->stop();
    tickRunning = tickWasRunning;
    return true;
}
