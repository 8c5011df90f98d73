#ifndef GAMECLOCK_H
#define GAMECLOCK_H

#include <QTime>

// The race's clocks are QTime stopwatches. Qt 5.15 deprecates QTime's stopwatch calls in
// favour of QElapsedTimer; they still work, so they are kept and the warning is silenced here.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
inline void startClock(QTime &clock) { clock.start(); }
inline int restartClock(QTime &clock) { return clock.restart(); }
inline int clockElapsedMs(const QTime &clock) { return clock.elapsed(); }
QT_WARNING_POP

#endif
