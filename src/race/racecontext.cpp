#include "race/racecontext.h"

#include "world/trackinfo.h"
#include "overlay/racemap.h"
#include "race/raceparts.h"
#include "overlay/rimmedglyphs.h"
#include "gfx/drivercode.h"
#include "gfx/glwarmup.h"
#include "gfx/modelparts.h"
#include "gfx/objmodel.h"
#include "gfx/shaderprogram.h"

#include <btBulletDynamicsCommon.h>

#include <QCoreApplication>
#include <QGLContext>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QTimer>

#include <malloc.h>

#include <algorithm>

namespace {

// The view that holds the kept context, by its context: none while the kept context is free.
const QGLContext *keptHolder = nullptr;

// The tuning screens open, each holding the kept context, and whether the last of them has
// gone since one opened: the kept context is then let go as soon as no race draws in it.
int holds = 0;
bool letGoWhenFree = false;

// The last release of the driver's code, joined when the next begins or the game ends.
std::unique_ptr<DriverCodeRelease> releasingCode;

// Once the event loop runs again, after the view or the screen that asked has gone wholly (a
// view's toolkit part still uses its context after the view's own destructor): the kept
// context goes if nothing holds it, and the allocator gives back the pages freed, the
// context's and the race's.
void tidyUpSoon()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    QTimer::singleShot(0, application, [] {
        if (letGoWhenFree && holds == 0 && !keptHolder) {
            letGoWhenFree = false;
            letOpenGLReadyGo();
            letDriverCodeGoWhileNoRace();
        }
        malloc_trim(0);
    });
}

// On X a GL context draws in any window of its format. On Wayland a window's buffer was seen to
// keep the size it first had, after the window grew, when the context drawing in it had been
// made for another surface: there each race makes its own.
bool racesTakeTheKeptContext()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QSurfaceFormat raceSurfaceFormat()
{
    return QGLFormat::toSurfaceFormat(racePacedFormat());
}

} // namespace

QGLFormat racePacedFormat()
{
    QGLFormat format = QGLFormat::defaultFormat();
    format.setSwapInterval(1);
    return format;
}

std::unique_ptr<QOffscreenSurface> makeRaceContextSurface()
{
    // A default that the program chose for itself stays; its races then make their own contexts.
    if (racesTakeTheKeptContext() && QSurfaceFormat::defaultFormat() == QSurfaceFormat())
        QSurfaceFormat::setDefaultFormat(raceSurfaceFormat());
    auto surface = std::make_unique<QOffscreenSurface>();
    surface->create();
    return surface;
}

QGLContext *contextForRace()
{
    // A window that asks for another format may not take the kept context.
    QOpenGLContext *kept = keptOpenGLContext();
    if (!kept || keptHolder || !racesTakeTheKeptContext()
        || QSurfaceFormat::defaultFormat() != raceSurfaceFormat())
        return new QGLContext(racePacedFormat());
    // The view deletes this wrapper when it goes, not the kept context inside it.
    QGLContext *wrapper = QGLContext::fromOpenGLContext(kept);
    keptHolder = wrapper;
    return wrapper;
}

void letDriverCodeGoWhileNoRace()
{
    if (holds > 0 || keptHolder || keptOpenGLContext())
        return;
    releasingCode.reset();
    releasingCode = std::make_unique<DriverCodeRelease>();
}

void letRaceContextGo(const QGLContext *context)
{
    if (context == keptHolder)
        keptHolder = nullptr;
    tidyUpSoon();
}

RaceContextHold::RaceContextHold()
{
    ++holds;
    letGoWhenFree = false;
}

RaceContextHold::~RaceContextHold()
{
    if (--holds > 0)
        return;
    letGoWhenFree = true;
    tidyUpSoon();
}

void rehearseRaceFrame(QOpenGLContext &context, const RaceParts &parts, const TrackInfo &track, QSize viewSize,
                       qreal pixelRatio)
{
    QOpenGLFunctions *gl = context.functions();
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    gl->glEnable(GL_DEPTH_TEST);
    const GLuint program = buildShaderProgram(vertexShaderText, fragmentShaderText);
    gl->glUseProgram(program);
    {
        // One triangle of the wheel on a picture of the models' kind, through the models' own
        // arrays.
        ModelParts sample;
        const auto &wheel = parts.wheel.vertices;
        sample.vertices.assign(wheel.begin(), wheel.begin() + std::min<size_t>(3, wheel.size()));
        sample.picture = QImage(1, 1, QImage::Format_RGBA8888);
        sample.picture.fill(Qt::white);
        ObjModel model(std::move(sample), btVector3(0, 0, 0), 0);
        model.draw();
    }
    gl->glDisable(GL_DEPTH_TEST);
    ObjModel::disableArrays();
    gl->glUseProgram(0);
    gl->glDeleteProgram(program);

    // The map and the figures as a race draws them; pixmaps off the GUI thread are safe on
    // the platforms that share GL contexts with other threads.
    QOpenGLPaintDevice device(viewSize * pixelRatio);
    device.setDevicePixelRatio(pixelRatio);
    QPainter painter(&device);
    RaceMap map(track);
    btTransform start;
    start.setIdentity();
    start.setOrigin(track.startPosition);
    map.draw(painter, viewSize, pixelRatio, start, {});
    RimmedGlyphs figures(parts.figures.font, parts.figures.ink);
    figures.useSheet(parts.figures);
    figures.draw(painter, QPointF(10, 30), QStringLiteral("0:00.0"), pixelRatio);
    painter.end();
    gl->glFinish();
}
