#include "race/racepreload.h"

#include "world/trackinfo.h"
#include "race/racecontext.h"
#include "gfx/glwarmup.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <pthread.h>

#include <system_error>

namespace {

// The GL is readied by one preload at a time, while no context is kept ready; where the
// driver could make none, no preload tries again. Both are touched on the GUI thread only.
bool readying = false;
bool cannotReady = false;

} // namespace

RacePreload::RacePreload(const TrackInfo &track, const QFont &viewFont, qreal pixelRatio)
    : parts(std::make_unique<RaceParts>())
{
    // The thread works on copies and writes only into the parts, which nobody reads until
    // it has been joined.
    RaceParts *out = parts.get();
    if (!keptOpenGLContext() && !readying && !cannotReady && QOpenGLContext::supportsThreadedOpenGL()) {
        glSurface = makeRaceContextSurface();
        readying = true;
    }
    QOffscreenSurface *surface = glSurface.get();
    std::unique_ptr<QOpenGLContext> *readied = &glContext;
    try {
        worker = std::thread([out, track, viewFont, pixelRatio, surface, readied] {
            // Named, so that a look at the process's threads finds it while it works.
            pthread_setname_np(pthread_self(), "raceparts");
            *out = makeRaceParts(track, viewFont, pixelRatio);
            // The races' context, readied with what this race's first frame will draw, at the
            // size of the handset's screen: the driver's code does not hang on the size.
            if (surface)
                *readied = warmUpOpenGL(*surface, [&](QOpenGLContext &context) {
                    rehearseRaceFrame(context, *out, track, QSize(800, 480), pixelRatio);
                });
        });
    } catch (const std::system_error &) {
        // Without a thread to spare the race makes its own parts as it starts.
        parts.reset();
        if (glSurface)
            readying = false;
        glSurface.reset();
    }
}

RacePreload::~RacePreload()
{
    finish();
}

std::unique_ptr<RaceParts> RacePreload::take()
{
    finish();
    return std::move(parts);
}

void RacePreload::finish()
{
    if (!worker.joinable())
        return;
    worker.join();
    if (glSurface) {
        readying = false;
        cannotReady = !glContext;
    }
    if (glContext)
        keepOpenGLReady(std::move(glSurface), std::move(glContext));
    // A surface without a context is let go here, on the GUI thread, as it was made.
    glSurface.reset();
}
