// One frame of the race: the chase camera over the poses blended between the world's last two
// steps, the truck, its wheels, the crates and the track, the ghost, then the overlay's map,
// texts and touch controls over the picture. Also the lap gates at each step of the world.
#include "race/glwidget.h"

#include "world/trackinfo.h"
#include "gfx/chasecamera.h"
#include "world/laptiming.h"
#include "world/racelaps.h"
#include "world/raceworld.h"
#include "gfx/meshcells.h"
#include "gfx/objmodel.h"
#include "gfx/quaternionangle.h"
#include "gfx/viewmatrix.h"
#include "overlay/splittexts.h"

#include <btBulletDynamicsCommon.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QTimer>

#include <cstring>

void GLWidget::paintEvent(QPaintEvent *)
{
    // Without a GL context the painter has nothing to paint with, and without a world there
    // is no race to show: nothing is drawn, and a view that cannot draw at all says so.
    if (start.failed || openGLMissing() || !world)
        return;

    // The painter draws through the context's own paint device, not the view's: its programs
    // then belong to the context, and a context kept from race to race keeps them ready. It
    // starts with what it would take from the view: the view's font and ink.
    makeCurrent();
    const qreal ratio = devicePixelRatioF();
    QOpenGLPaintDevice device(pixelSize());
    device.setDevicePixelRatio(ratio);
    QPainter painter(&device);
    painter.setFont(QFont(font(), &device));
    painter.setPen(palette().color(foregroundRole()));
    // The painter owns the GL state outside this section; the race's own drawing goes
    // between these two calls.
    painter.beginNativePainting();
    QOpenGLFunctions *gl = context()->contextHandle()->functions();

    gl->glClearColor(0.0f, 0.0f, 0.4f, 1.0f);
    // The stencil with the depth: the race never reads it, and the painter clears what it
    // uses of it itself. Cleared together they are one plain fill; the depth alone must keep
    // the stencil bits beside it, which costs Mesa's software rasterizer a read of every pixel.
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    gl->glEnable(GL_DEPTH_TEST);

    float view[16];
    chaseCameraStart(view);
    gl->glUseProgram(program);
    gl->glUniformMatrix4fv(projectionLocation, 1, GL_FALSE, projectionMatrix);

    // Everything where it stands at this moment, between the last two steps of the world.
    const RacePose &shown = driveTick.blendShown();
    const btTransform &chassis = shown.chassis;
    const btQuaternion &orientation = shown.orientation;
    chaseCameraFollow(view, orientation, shown.camera.x(), shown.camera.y(), shown.camera.z());
    btQuaternion chassisRotation;
    chassis.getBasis().getRotation(chassisRotation);

    // Nearest first, so that the depth test turns away what they hide before it is shaded:
    // the truck and its wheels, the crates, then the track, its own parts nearest first too.
    // The picture is the same in any order: nothing of one model lies at exactly the depth
    // of another.
    drawTruckBody(chassis, orientation, chassisRotation, view);
    drawAtPlaces(wheelModel, shown.wheels.data(), shown.wheelCount, view);
    // A crate is a closed box: only the faces turned to the eye can show, and the others are
    // dropped before they are rasterized. The camera's projection looks down +z, which
    // mirrors the picture: a face wound counter-clockwise seen from outside, as the crate's
    // model winds them, shows clockwise on the screen.
    gl->glFrontFace(GL_CW);
    gl->glEnable(GL_CULL_FACE);
    drawAtPlaces(crateModel, shown.crates.data(), shown.crateCount, view);
    gl->glDisable(GL_CULL_FACE);
    gl->glFrontFace(GL_CCW);
    trackModel->drawNearestFirst(matrixLocation, view, scaleLocation, 10.0f, projectionMatrix);
    // Blended over the opaque picture, so after all of it.
    drawGhost(view);

    // Frames actually drawn, for the rate on screen; a paused race's held picture is none.
    if (!pause->paused())
        overlay->countFrame(driveTick.tickClock());
    gl->glDisable(GL_DEPTH_TEST);
    // The painter's text shaders read only their own attributes; none of the models' arrays
    // stays switched on behind them.
    ObjModel::disableArrays();
    gl->glUseProgram(0);
    painter.endNativePainting();

    overlay->draw(painter, overlayFrame());
    painter.end();
    swapBuffers();
    if (!start.firstFrameShown) {
        start.firstFrameShown = true;
        QTimer::singleShot(0, this, [this] { startAfterFirstFrame(); });
    }
}

// The body sits 0.8 above the chassis origin. Its angle comes from the transform and its
// axis from the body's orientation: both are the chassis's rotation.
void GLWidget::drawTruckBody(const btTransform &chassis, const btQuaternion &orientation,
                             const btQuaternion &chassisRotation, float view[16])
{
    QOpenGLFunctions *gl = context()->contextHandle()->functions();
    std::memcpy(savedView, view, sizeof savedView);
    translateView(view, chassis.getOrigin().x(), chassis.getOrigin().y() + 0.8f, chassis.getOrigin().z());
    float axis[3];
    quaternionAxis(orientation.x(), orientation.y(), orientation.z(), orientation.w(), axis);
    rotateView(view, angleInDegrees(quaternionAngle(chassisRotation.w())), axis[0], axis[1], axis[2]);
    gl->glUniformMatrix4fv(matrixLocation, 1, GL_FALSE, view);
    gl->glUniform1f(scaleLocation, 0.65f);
    truckModel->draw();
    std::memcpy(view, savedView, sizeof savedView);
}

// Wheels or crates where the physics last put them: for each, the view moved and turned into
// the body's frame for this one model at its own size, and put back afterwards. A copy wholly
// off the screen is left out; it would not have drawn a pixel. The arrays stay bound from
// the first copy to the last.
void GLWidget::drawAtPlaces(ObjModel *model, const btTransform *places, int count, float view[16])
{
    // The model's own collision hull holds every vertex it draws, in the model's coordinates.
    btVector3 low, high;
    model->bounds(low, high);
    const float boxLow[3] = {float(low.x()), float(low.y()), float(low.z())};
    const float boxHigh[3] = {float(high.x()), float(high.y()), float(high.z())};

    QOpenGLFunctions *gl = context()->contextHandle()->functions();
    gl->glUniform1f(scaleLocation, 1.0f);
    model->bindArrays();
    for (int i = 0; i < count; ++i) {
        const btTransform &place = places[i];
        std::memcpy(savedView, view, sizeof savedView);
        translateView(view, place.getOrigin().x(), place.getOrigin().y(), place.getOrigin().z());
        btQuaternion rotation;
        place.getBasis().getRotation(rotation);
        turnViewBy(view, rotation);
        if (!boxOffScreen(boxLow, boxHigh, 1.0f, view, projectionMatrix)) {
            gl->glUniformMatrix4fv(matrixLocation, 1, GL_FALSE, view);
            model->drawBound();
        }
        std::memcpy(view, savedView, sizeof savedView);
    }
    model->releaseArrays();
}

// The gates at one step of the world, at the time that step stands for; a lap they complete
// goes to the records, and one that ends with a gate missed starts the ghost's next lap.
void GLWidget::timeLap(const btVector3 &position, qint64 stepTime)
{
    const int lapsEnded = lapTimer.lapsEnded;
    if (const std::optional<int> lapMs = lapTimer.timeLap(position, stepTime))
        lapCompleted(*lapMs, stepTime);
    else if (lapTimer.lapsEnded != lapsEnded)
        lapMissed();
}

// The overlay's values at this moment: the race's texts, the truck on the map, and the touch
// controls with what the fingers hold. A race keeping no records has no record time.
OverlayFrame GLWidget::overlayFrame() const
{
    OverlayFrame frame;
    frame.viewSize = size();
    frame.pixelRatio = devicePixelRatioF();
    frame.now = driveTick.tickClock();
    frame.lapMs = lapTimer.lapClock.elapsedMs(frame.now);
    frame.bestLapMs = lapTimer.bestLapMs;
    frame.lapsCompleted = lapTimer.lapsCompleted;
    frame.speedKmh = world ? world->speedKmh() : 0.0f;
    frame.recordMs = records->recordMs();
    frame.newRecordAnnounced = records->newRecordAnnounced(frame.now);
    frame.chassis = driveTick.shownPose.chassis;
    frame.gates = lapTimer.gates.states();
    frame.lapMissed = lapTimer.gates.missed();
    frame.splitMs = splitAt(lapTimer.lastGate, records->recordGateMs(), lapTimer.gates.count(), frame.now);
    frame.countText = countdown.text(frame.now);
    frame.touchControlsShown = touch.controlsShown();
    frame.keysSteer = controls.keysSteer();
    for (int i = 0; i < controlCount; ++i)
        frame.touchHeld.set(size_t(i), controls.heldBy(ControlSource::Touch, Control(i)));
    frame.paused = pause->paused();
    if (frame.paused) {
        frame.controllerPlugged = controls.gamepadConnected();
        frame.lapLines = lapListLines(lapTimer.laps, frame.recordMs);
    }
    return frame;
}
