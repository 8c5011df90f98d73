#pragma once

#include "race/raceparts.h"

#include <memory>
#include <thread>

class QOffscreenSurface;
class QOpenGLContext;

// Makes a race's parts on a thread of its own while the tuning screen is open, so that
// "Apply" finds its models decoded and its letters drawn and only hands them to the GL; the
// first preload of the game also makes the races' GL context there, and readies it with what
// a race draws. One thread and one hand-over: the parts are taken once, when the thread has
// ended.
class RacePreload
{
public:
    RacePreload(const TrackInfo &track, const QFont &viewFont, qreal pixelRatio);
    // Waits for the thread: a screen closed at once lets its parts be finished and freed.
    ~RacePreload();
    RacePreload(const RacePreload &) = delete;
    RacePreload &operator=(const RacePreload &) = delete;

    // The parts, waiting for the thread if it is still at work; null the second time.
    std::unique_ptr<RaceParts> take();

private:
    // Joins the thread, and hands the GL context it readied over for keeping.
    void finish();

    std::unique_ptr<RaceParts> parts;
    // Made and let go on the GUI thread, as the toolkit asks; used on the worker, which
    // leaves the context it made with it there.
    std::unique_ptr<QOffscreenSurface> glSurface;
    std::unique_ptr<QOpenGLContext> glContext;
    std::thread worker;
};
