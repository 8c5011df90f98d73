#include "game/racepreload.h"

#include "app/trackinfo.h"
#include "gfx/glwarmup.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <atomic>
#include <system_error>

namespace {

// The driver, once loaded, stays for the rest of the game.
std::atomic<bool> glReadied {false};

} // namespace

RacePreload::RacePreload(const TrackInfo &track, const QFont &viewFont, qreal pixelRatio)
    : parts(std::make_unique<RaceParts>())
{
    // The thread works on copies and writes only into the parts, which nobody reads until
    // it has been joined.
    RaceParts *out = parts.get();
    if (!glReadied.exchange(true) && QOpenGLContext::supportsThreadedOpenGL()) {
        glSurface = std::make_unique<QOffscreenSurface>();
        glSurface->create();
    }
    QOffscreenSurface *surface = glSurface.get();
    try {
        worker = std::thread([out, track, viewFont, pixelRatio, surface] {
            *out = makeRaceParts(track, viewFont, pixelRatio);
            if (surface)
                warmUpOpenGL(*surface);
        });
    } catch (const std::system_error &) {
        // Without a thread to spare the race makes its own parts as it starts.
        parts.reset();
    }
}

RacePreload::~RacePreload()
{
    if (worker.joinable())
        worker.join();
}

std::unique_ptr<RaceParts> RacePreload::take()
{
    if (worker.joinable())
        worker.join();
    return std::move(parts);
}
