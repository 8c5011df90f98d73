#pragma once

// The races' GL context. Mesa's software driver compiles the machine code of each program for
// each context, at its first draw: a race in a context of its own waited some 30 ms on its
// first frame for the models' and the painter's code. One context, made and rehearsed ahead
// and kept from race to race, has them ready. A race takes it while no other race holds it.
#include <QGLFormat>
#include <QSize>

#include <memory>

class QGLContext;
class QOffscreenSurface;
class QOpenGLContext;
struct RaceParts;
struct TrackInfo;

// What a race's view asks of the GL: the default buffers, swapped once per display refresh
// where the driver can, so that the display paces the ticks and frames are not drawn faster
// than they are shown.
QGLFormat racePacedFormat();

// A surface to ready the kept context on. From here on the game's windows ask for the races'
// format (unless the program set a default format of its own, or races do not take the kept
// context there), so that the kept context can draw in each race's window.
std::unique_ptr<QOffscreenSurface> makeRaceContextSurface();

// The context for a new race's view, which the view owns: the kept context when it is there,
// free, and the platform lets it draw in the race's window (X), else a new context of the
// races' format that the view makes for itself.
QGLContext *contextForRace();
// Called by a view as it goes: the kept context it held is free for the next race. Once the
// view has gone, the allocator gives back the pages its race freed.
void letRaceContextGo(const QGLContext *context);

// At the menu, while no tuning screen is open: the GL driver, loaded with the display, read
// its files' pages as it was loaded (and a race's shaders read more), and compiles nothing
// here. Those pages go out of the game's resident memory, on a thread of their own, to be
// mapped again by the next tuning screen's warm-up. Called on the GUI thread.
void letDriverCodeGoWhileNoRace();

// The kept context is worth its memory (its buffers, the driver's compiled code, some 20 MB)
// only while a race may start soon: each tuning screen holds it, and once the last hold has
// gone (back at the menu) and no race draws in it, it is let go; the next tuning screen's
// preload readies another. Made and destroyed on the GUI thread.
class RaceContextHold
{
public:
    RaceContextHold();
    ~RaceContextHold();
    RaceContextHold(const RaceContextHold &) = delete;
    RaceContextHold &operator=(const RaceContextHold &) = delete;
};

// With a context current, on any thread: what a race's first frame draws, once, off the
// screen, so that the driver has its code for it: the models through the game's program, then
// the map and the texts through the painter. Leaves nothing of its own in the context.
void rehearseRaceFrame(QOpenGLContext &context, const RaceParts &parts, const TrackInfo &track, QSize viewSize,
                       qreal pixelRatio);
