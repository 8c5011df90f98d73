#include "race/racepreload.h"

#include "world/trackinfo.h"
#include "race/racecontext.h"
#include "gfx/glwarmup.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <atomic>
#include <system_error>

namespace {

// The GL is readied once, by the game's first preload, and kept ready from then on.
std::atomic<bool> glReadied {false};

} // namespace

RacePreload::RacePreload(const TrackInfo &track, const QFont &viewFont, qreal pixelRatio)
    : parts(std::make_unique<RaceParts>())
{
    // The thread works on copies and writes only into the parts, which nobody reads until
    // it has been joined.
    RaceParts *out = parts.get();
    if (!glReadied.exchange(true) && QOpenGLContext::supportsThreadedOpenGL())
        glSurface = makeRaceContextSurface();
    QOffscreenSurface *surface = glSurface.get();
    std::unique_ptr<QOpenGLContext> *readied = &glContext;
    try {
        worker = std::thread([out, track, viewFont, pixelRatio, surface, readied] {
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
    if (glContext)
        keepOpenGLReady(std::move(glSurface), std::move(glContext));
    // A surface without a context is let go here, on the GUI thread, as it was made.
    glSurface.reset();
}
