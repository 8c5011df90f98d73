// The track's record and its ghost in a race: the record read as the race opens, each lap
// recorded step by step and kept when it beats the record, the ghost truck driving the
// record's lap, and the record's text.
#include "race/glwidget.h"

#include "world/carsettings.h"
#include "records/recordkeeper.h"
#include "world/trackinfo.h"
#include "overlay/rimmedglyphs.h"
#include "overlay/racetexts.h"
#include "overlay/recordtexts.h"
#include "gfx/objmodel.h"
#include "world/raceworld.h"

#include <btBulletDynamicsCommon.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>

void GLWidget::startRecords()
{
    if (recordsKept() && trackInfo->number > 0)
        recordKeeper = std::make_unique<RecordKeeper>(trackInfo->number, playerRecordsFolder());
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
    return ghostSampleOf(driveTick.currentPose.chassis, suspension, steering, spin, ghost.lastRecorded());
}

// At every step: the record read by now, if it has just come, and the ghost one step on.
void GLWidget::ghostStep()
{
    if (!recordKeeper)
        return;
    RecordStore::Kept kept;
    if (recordKeeper->takeLoaded(kept) && kept.record && (!recordMs || kept.record->lapMs < *recordMs)) {
        recordMs = kept.record->lapMs;
        ghost.race(kept.ghost ? std::make_shared<const GhostLap>(std::move(*kept.ghost)) : nullptr);
    }
    ghost.step(ghostSampleNow());
}

// A lap beating the record is the record at once, on screen, as the ghost of the next laps
// and in the player's folder; the race's best lap goes on as the best of this race.
void GLWidget::lapCompleted(int lapMs, qint64 stepTime)
{
    if (!recordKeeper)
        return;
    if (!recordMs || lapMs < *recordMs) {
        recordMs = lapMs;
        newRecordUntil = stepTime + qint64(newRecordShownMs) * 1000000;
        std::shared_ptr<const GhostLap> lap = ghost.recordedLap(trackInfo->number, lapMs);
        ghost.race(lap);
        LapRecord record;
        record.track = trackInfo->number;
        record.lapMs = lapMs;
        record.date = QDateTime::currentDateTimeUtc();
        record.tuning = *carSettings;
        recordKeeper->keep(record, std::move(lap));
    }
    ghost.startLap(ghostSampleNow());
}

// Drawn after every solid model, see-through and tinted, so it is never taken for the
// player's truck and hides nothing behind it.
void GLWidget::drawGhost(float view[16])
{
    if (!recordKeeper)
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
        || !ghost.placeAt(driveTick.stepPacer.sinceLastStep(driveTick.tickClock()), mounts, chassis, wheelPlaces))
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

// With the race's full texts: the record in its column under its caption, and a new one
// announced across the picture.
void GLWidget::drawRecordText(QPainter &painter)
{
    if (!recordKeeper || !recordMs || textsShown != RaceTexts::all)
        return;
    const qreal ratio = devicePixelRatioF();
    const QPointF place = recordTextPlace(height());
    figureGlyphs->draw(painter, place, lapRecordText(recordMs), ratio);
    if (driveTick.tickClock() < newRecordUntil) {
        const QString announced = newRecordText(*recordMs);
        figureGlyphs->draw(painter, newRecordTextPlace(size(), qRound(figureGlyphs->width(announced))), announced,
                           ratio);
    }
    captionGlyphs->draw(painter, labelPlace(place), tr("record"), ratio);
}
