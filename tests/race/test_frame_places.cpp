// Where the crates and the wheels land on screen. A body is moved (or a wheel steered), one
// frame is drawn with it and one with it out of sight, and the pixels that differ between the
// two are its silhouette. That silhouette must be the body's triangles, placed where the
// physics holds the body and projected with the game's own chase camera and projection; a
// crate drawn at the origin, or a front wheel drawn unturned, lands somewhere else.
#include "race.h"
#include "modelprojection.h"

#include "overlay/racetexts.h"
#include "gfx/objloader.h"

#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include <QFile>
#include <QMatrix4x4>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// The camera of the frame the race draws next: projection times chase-camera view, as the
// vertex shader combines them, built with the game's own functions from the state the frame
// reads (the position copied by the last tick, the chassis's orientation).
QMatrix4x4 cameraOf(const Race &race)
{
    const QVector<float> car = GameViewProbe::camera(race.view);
    return chaseCameraMatrix(race.view->size(), race.chassis()->getOrientation(), btVector3(car[0], car[1], car[2]));
}

// A body's triangles where the transform puts them in the world, as the camera shows them on
// the picture (top row first); inFront is false when any corner lies behind the camera.
struct Projected
{
    QImage mask;   // the pixels the triangles cover
    QPointF centre; // where the model's own origin lands
    bool inFront = true;
};

Projected project(const QMatrix4x4 &camera, const btTransform &place, const std::vector<btVector3> &triangles,
                  QSize size)
{
    Projected result;
    result.mask = QImage(size, QImage::Format_Grayscale8);
    result.mask.fill(0);
    result.centre = onPicture(camera, place * btVector3(0, 0, 0), size, &result.inFront);
    const bool cornersInFront = paintModel(result.mask, camera, place, triangles);
    result.inFront = result.inFront && cornersInFront;
    return result;
}

// Where the texts are written, as the frame places them on the handset's 480 rows; they
// change from frame to frame on their own.
bool inTextBox(int x, int y)
{
    const auto box = [](QPointF baseline, int width) {
        return QRect(int(baseline.x()) - 5, int(baseline.y()) - 16, width, 22);
    };
    return box(frameRateTextPlace, 120).contains(x, y) || box(lapTextPlace(480), 115).contains(x, y)
        || box(bestLapTextPlace(480), 120).contains(x, y);
}

QImage frameOf(Race &race)
{
    GameViewProbe::holdPose(race.view);
    return paintedFrame(race.view);
}

// The pixels of `shown` that differ from `without`, outside the texts.
QImage silhouette(const QImage &shown, const QImage &without)
{
    QImage mask(shown.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (!inTextBox(x, y) && shown.pixel(x, y) != without.pixel(x, y))
                mask.setPixel(x, y, qRgb(255, 255, 255));
    return mask;
}

bool set(const QImage &mask, int x, int y)
{
    return mask.rect().contains(x, y) && qGray(mask.pixel(x, y)) != 0;
}

// Whether some pixel, or every pixel, within one of (x, y) is in the mask: at the triangles'
// edges GL and the painter may fill a pixel differently.
bool nearMask(const QImage &mask, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (set(mask, x + dx, y + dy))
                return true;
    return false;
}
bool deepInMask(const QImage &mask, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (!set(mask, x + dx, y + dy))
                return false;
    return true;
}

// How a silhouette on screen fits the projected triangles.
struct Fit
{
    int seen = 0;     // pixels of the silhouette
    int astray = 0;   // of them, pixels more than one pixel away from the triangles
    int inside = 0;   // pixels well inside the triangles
    int covered = 0;  // of them, pixels of the silhouette
    double coverage() const { return inside ? double(covered) / inside : 0.0; }
    // Pixels where silhouette and triangles disagree, either way.
    int mismatch() const { return astray + inside - covered; }
    QString text() const
    {
        return QString("%1 pixels seen, %2 astray, %3 of %4 inside covered")
            .arg(seen).arg(astray).arg(covered).arg(inside);
    }
};

Fit fit(const QImage &seen, const QImage &expected)
{
    Fit result;
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x) {
            const bool isSeen = set(seen, x, y);
            result.seen += isSeen;
            result.astray += isSeen && !nearMask(expected, x, y);
            if (!inTextBox(x, y) && deepInMask(expected, x, y)) {
                ++result.inside;
                result.covered += isSeen;
            }
        }
    return result;
}

// The crate's wood: a warm brown, redder than green and greener than blue.
bool wooden(QRgb pixel)
{
    return qRed(pixel) > qGreen(pixel) && qGreen(pixel) > qBlue(pixel) && qRed(pixel) - qBlue(pixel) > 40;
}

void setPlace(btRigidBody *body, const btTransform &place)
{
    body->setWorldTransform(place);
    body->getMotionState()->setWorldTransform(place);
}

// A place for a body out of the camera's sight: far behind the truck.
btTransform behindTheCamera(const Race &race)
{
    const btTransform chassis = race.place(race.chassis());
    return btTransform(btQuaternion::getIdentity(), chassis * btVector3(0, 0, -200));
}

} // namespace

Q_DECLARE_METATYPE(btVector3)

class FramePlacesTest : public QObject
{
    Q_OBJECT

private slots:
    void crateIsDrawnWhereThePhysicsPutsIt_data();
    void crateIsDrawnWhereThePhysicsPutsIt();
    void wheelsAreDrawnTurnedAsTheyAreSteered_data();
    void wheelsAreDrawnTurnedAsTheyAreSteered();
    void firstFrameHangsTheWheelsUnderTheirMounts_data();
    void firstFrameHangsTheWheelsUnderTheirMounts();
};

// A crate taken out of the tower and put in front of the truck (in the chassis's frame:
// x across, y up, z ahead), lined up with the truck and then turned by an angle about an axis.
void FramePlacesTest::crateIsDrawnWhereThePhysicsPutsIt_data()
{
    QTest::addColumn<int>("track");
    QTest::addColumn<int>("crate");
    QTest::addColumn<btVector3>("ahead");
    QTest::addColumn<btVector3>("axis");
    QTest::addColumn<float>("degrees");
    QTest::newRow("over the road") << 1 << 0 << btVector3(0, 3, 14) << btVector3(0, 1, 0) << 0.0f;
    QTest::newRow("to one side") << 1 << 12 << btVector3(5, 4, 16) << btVector3(0, 1, 0) << 0.0f;
    QTest::newRow("to the other side") << 2 << 29 << btVector3(-5, 4, 16) << btVector3(0, 1, 0) << 0.0f;
    QTest::newRow("high and far") << 3 << 7 << btVector3(0, 9, 30) << btVector3(0, 1, 0) << 0.0f;
    QTest::newRow("turned on a corner") << 2 << 3 << btVector3(0, 4, 14) << btVector3(1, 1, 0) << 40.0f;
}

void FramePlacesTest::crateIsDrawnWhereThePhysicsPutsIt()
{
    QFETCH(int, track);
    QFETCH(int, crate);
    QFETCH(btVector3, ahead);
    QFETCH(btVector3, axis);
    QFETCH(float, degrees);

    Race race(track);
    QVERIFY(race.start());
    race.run(3);
    btRigidBody *body = GameViewProbe::crates(race.view)[crate];
    const btTransform chassis = race.place(race.chassis());
    const btTransform place(chassis.getRotation() * btQuaternion(axis.normalized(), degrees * SIMD_RADS_PER_DEG),
                            chassis * ahead);

    setPlace(body, behindTheCamera(race));
    const QImage without = frameOf(race);
    setPlace(body, place);
    const QImage with = frameOf(race);

    const std::vector<btVector3> cube = modelTriangles(QStringLiteral(":/textures/cube.obj"));
    const QMatrix4x4 camera = cameraOf(race);
    QVERIFY(!project(camera, behindTheCamera(race), cube, with.size()).inFront);
    const Projected expected = project(camera, place, cube, with.size());
    QVERIFY(expected.inFront);
    const QImage seen = silhouette(with, without);
    const Fit here = fit(seen, expected.mask);
    // The same crate with its translation but none of its rotation.
    const Fit unturned = fit(seen, project(camera, btTransform(btQuaternion::getIdentity(), place.getOrigin()),
                                           cube, with.size()).mask);

    const QPoint centre = expected.centre.toPoint();
    int wood = 0, around = 0;
    for (int y = centre.y() - 3; y <= centre.y() + 3; ++y)
        for (int x = centre.x() - 3; x <= centre.x() + 3; ++x, ++around)
            wood += wooden(with.pixel(x, y));
    const QString figures = QString("crate %1 at (%2, %3): %4; %5 of %6 wooden around its centre; "
                                    "%7 pixels amiss for the crate unturned")
                                .arg(crate).arg(expected.centre.x(), 0, 'f', 1).arg(expected.centre.y(), 0, 'f', 1)
                                .arg(here.text()).arg(wood).arg(around).arg(unturned.mismatch());
    QVERIFY2(here.inside > 200, qPrintable(figures));
    QVERIFY2(here.astray <= here.seen / 200, qPrintable(figures));
    QVERIFY2(here.coverage() > 0.99, qPrintable(figures));
    QVERIFY2(wood == around, qPrintable(figures));
    if (degrees != 0.0f)
        QVERIFY2(unturned.mismatch() > here.seen / 10, qPrintable(figures));
    qInfo("%s", qPrintable(figures));
}

// The front wheels, 0 and 1, turn with the tilt; the rear wheels stay straight.
void FramePlacesTest::wheelsAreDrawnTurnedAsTheyAreSteered_data()
{
    QTest::addColumn<int>("track");
    QTest::addColumn<QByteArray>("tilt");
    QTest::newRow("Track 1 straight") << 1 << QByteArray("0 0 0\n");
    QTest::newRow("Track 1 tilted one way") << 1 << QByteArray("1000 0 0\n");
    QTest::newRow("Track 1 tilted the other way") << 1 << QByteArray("-1000 0 0\n");
    QTest::newRow("Track 3 tilted one way") << 3 << QByteArray("800 0 0\n");
}

void FramePlacesTest::wheelsAreDrawnTurnedAsTheyAreSteered()
{
    QFETCH(int, track);
    QFETCH(QByteArray, tilt);

    QTemporaryDir scratch;
    const QString sensor = scratch.filePath("tilt");
    writeSensorLine(sensor, "0 0 0\n");
    Race race(track, appliedDefaults(), sensor);
    QVERIFY(race.start());
    race.run(3);
    writeSensorLine(sensor, tilt);
    race.run(0.25);

    btRaycastVehicle *vehicle = GameViewProbe::vehicle(race.view);
    const std::vector<btVector3> wheel = modelTriangles(QStringLiteral(":/textures/rengas.obj"));
    const QMatrix4x4 camera = cameraOf(race);
    const QImage shown = frameOf(race);

    for (int i = 0; i < vehicle->getNumWheels(); ++i) {
        btWheelInfo &info = vehicle->getWheelInfo(i);
        const btTransform place = info.m_worldTransform;
        // The same wheel at the same moment with no steering, as the library places it.
        const btScalar steering = info.m_steering;
        vehicle->setSteeringValue(0, i);
        vehicle->updateWheelTransform(i, true);
        const btTransform straight = info.m_worldTransform;
        vehicle->setSteeringValue(steering, i);
        vehicle->updateWheelTransform(i, true);
        QVERIFY(info.m_worldTransform == place);

        info.m_worldTransform = behindTheCamera(race);
        const QImage without = frameOf(race);
        info.m_worldTransform = place;
        const QImage seen = silhouette(shown, without);

        const Fit here = fit(seen, project(camera, place, wheel, shown.size()).mask);
        const Fit unturned = fit(seen, project(camera, straight, wheel, shown.size()).mask);
        const QString figures = QString("wheel %1 steered %2: %3; %4 pixels amiss for the wheel unturned")
                                    .arg(i).arg(double(steering), 0, 'f', 3).arg(here.text()).arg(unturned.mismatch());
        QVERIFY2(here.seen > 300, qPrintable(figures));
        QVERIFY2(here.astray <= here.seen / 200, qPrintable(figures));
        QVERIFY2(here.coverage() > 0.95, qPrintable(figures));
        const bool front = i < 2;
        if (front && tilt != "0 0 0\n")
            QVERIFY2(unturned.mismatch() > here.seen / 20, qPrintable(figures));
        else
            QVERIFY2(steering == 0, qPrintable(figures));
        qInfo("%s", qPrintable(figures));
    }
}

void FramePlacesTest::firstFrameHangsTheWheelsUnderTheirMounts_data()
{
    addTracks();
}

// The first frame comes before the world's first step, which is when the wheels first cast
// their rays. Until then each wheel hangs at its rest length below its mount, not at a
// length made of whatever the stack held when the library added the wheel: on the second
// and later races of a run that put a wheel 10^15 or 10^38 above the track.
void FramePlacesTest::firstFrameHangsTheWheelsUnderTheirMounts()
{
    QFETCH(int, track);
    Race race(track);
    QVERIFY(race.startCounting());
    paintedFrame(race.view);

    btRaycastVehicle *vehicle = GameViewProbe::vehicle(race.view);
    const btTransform chassis = vehicle->getChassisWorldTransform();
    const RacePose &shown = GameViewProbe::shownPose(race.view);
    QCOMPARE(shown.wheelCount, 4);
    for (int i = 0; i < shown.wheelCount; ++i) {
        const btWheelInfo &wheel = vehicle->getWheelInfo(i);
        const btVector3 hanging = chassis(wheel.m_chassisConnectionPointCS
                                          + wheel.m_wheelDirectionCS * wheel.getSuspensionRestLength());
        const btVector3 drawn = shown.wheels[i].getOrigin();
        QVERIFY2((drawn - hanging).length() < 1e-4,
                 qPrintable(QString("wheel %1 drawn at (%2, %3, %4), hanging at (%5, %6, %7)")
                                .arg(i).arg(double(drawn.x())).arg(double(drawn.y())).arg(double(drawn.z()))
                                .arg(double(hanging.x())).arg(double(hanging.y())).arg(double(hanging.z()))));
    }
}

QTEST_MAIN(FramePlacesTest)
#include "test_frame_places.moc"
