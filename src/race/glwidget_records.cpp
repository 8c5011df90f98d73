// The track's record and its ghost as the view sees them: each step's sample taken from the
// truck for the race's records, and the ghost truck drawn with the view's program. The
// overlay writes the record's text.
#include "race/glwidget.h"

#include "world/carsettings.h"
#include "records/racerecords.h"
#include "world/trackinfo.h"
#include "overlay/recordtexts.h"
#include "gfx/objmodel.h"
#include "world/raceworld.h"

#include <btBulletDynamicsCommon.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions>

void GLWidget::startRecords()
{
    records = std::make_unique<RaceRecords>(newRecordShownMs);
    records->start(trackInfo ? trackInfo->number : 0);
}

GhostSample GLWidget::ghostSampleNow() const
{
    float suspension[GhostSample::wheels] = {}, steering[GhostSample::wheels] = {}, spin[GhostSample::wheels] = {};
    for (int i = 0; i < qMin(world->wheelCount(), GhostSample::wheels); ++i) {
        const btWheelInfo &wheel = world->wheelInfo(i);
        suspension[i] = wheel.m_raycastInfo.m_suspensionLength;
        steering[i] = wheel.m_steering;
        spin[i] = wheel.m_rotation;
    }
    return ghostSampleOf(driveTick.currentPose.chassis, suspension, steering, spin, records->lastRecorded());
}

// A race keeping no records records no ghost either.
void GLWidget::ghostStep()
{
    if (records->kept())
        records->step(ghostSampleNow());
}

void GLWidget::lapCompleted(int lapMs, qint64 stepTime)
{
    if (records->kept())
        records->lapCompleted(lapMs, stepTime, *carSettings, ghostSampleNow(), lapTimer.completedGateMs);
}

// A lap that did not count: the ghost's recording starts again with the next one.
void GLWidget::lapMissed()
{
    if (records->kept())
        records->startLap(ghostSampleNow());
}

// Drawn after every solid model, see-through and tinted, so it is never taken for the
// player's truck and hides nothing behind it.
void GLWidget::drawGhost(float view[16])
{
    if (!records->kept())
        return;
    WheelMount mounts[GhostSample::wheels];
    const int wheels = qMin(world->wheelCount(), GhostSample::wheels);
    for (int i = 0; i < wheels; ++i) {
        const btWheelInfo &wheel = world->wheelInfo(i);
        mounts[i] = {wheel.m_chassisConnectionPointCS, wheel.m_wheelDirectionCS, wheel.m_wheelAxleCS};
    }
    btTransform chassis;
    btTransform wheelPlaces[GhostSample::wheels];
    if (wheels < GhostSample::wheels
        || !records->ghostPlaces(driveTick.stepPacer.sinceLastStep(driveTick.tickClock()), mounts, chassis, wheelPlaces))
        return;

    QOpenGLFunctions *gl = context()->contextHandle()->functions();
    gl->glEnable(GL_BLEND);
    // Half the picture behind, and the ghost's own colours pale and bluish.
    gl->glBlendColor(0.45f, 0.6f, 0.75f, 0.5f);
    gl->glBlendFunc(GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_ALPHA);
    drawAtPlaces(wheelModel, wheelPlaces, GhostSample::wheels, view);
    const btQuaternion rotation = chassis.getRotation();
    drawTruckBody(chassis, rotation, rotation, view);
    gl->glDisable(GL_BLEND);
}
