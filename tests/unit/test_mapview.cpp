// The race's map agrees with the chase camera's picture: a point the camera shows to the
// right of the road ahead lies to the right of the truck's heading on the map too, and one
// on the left to the left, for the truck at each track's start and turned every way at other
// places. The map may turn the world, never mirror it against the picture.
#include "modelprojection.h"
#include "worldstart.h"

#include "overlay/mapprojection.h"
#include "overlay/racetexts.h"
#include "world/trackdesign.h"

#include <QtTest>

#include <cmath>

Q_DECLARE_METATYPE(btTransform)

namespace {

// The sign of the turn from a to b on the map, whose y grows downwards: positive when b lies
// clockwise of a as the player sees it, to the right of someone walking along a.
double turnOnMap(const QPointF &a, const QPointF &b)
{
    return a.x() * b.y() - a.y() * b.x();
}

btTransform pose(float x, float z, float y, double yawDegrees)
{
    btTransform place;
    place.setIdentity();
    place.setRotation(btQuaternion(btVector3(0, 1, 0), float(yawDegrees * M_PI / 180.0)));
    place.setOrigin(btVector3(x, y, z));
    return place;
}

} // namespace

class MapViewTest : public QObject
{
    Q_OBJECT

private slots:
    void screenSidesAreMapSides_data();
    void screenSidesAreMapSides();
};

void MapViewTest::screenSidesAreMapSides_data()
{
    QTest::addColumn<int>("track");
    QTest::addColumn<btTransform>("chassis");
    for (int track = 1; track <= 3; ++track) {
        const trackdesign::Design &d = trackdesign::design(track);
        const QByteArray name = "Track " + QByteArray::number(track);
        QTest::newRow(name + ", start") << track << chassisStart(track);
        // Turned every way, at the checkpoint and near the crate tower.
        for (double yaw : {0.0, 37.0, 90.0, 151.0, 180.0, 243.0, 270.0, 328.0}) {
            QTest::newRow(name + ", checkpoint, " + QByteArray::number(yaw) + " degrees")
                << track << pose(float(d.checkX), float(d.checkZ), float(d.checkY), yaw);
            QTest::newRow(name + ", by the crates, " + QByteArray::number(yaw) + " degrees")
                << track << pose(float(trackdesign::crateX - 20), float(trackdesign::crateZ), 2.0f, yaw);
        }
    }
}

void MapViewTest::screenSidesAreMapSides()
{
    QFETCH(int, track);
    QFETCH(btTransform, chassis);
    const QSize view(800, 480);
    btQuaternion orientation;
    chassis.getBasis().getRotation(orientation);
    const QMatrix4x4 camera = chaseCameraMatrix(view, orientation, chassis.getOrigin());

    // Eight units ahead of the nose, and three to either side of that along the ground.
    const btVector3 at = chassis.getOrigin();
    const btVector3 nose = chassis.getBasis().getColumn(2);
    const btVector3 ahead = at + nose * 8.0f;
    const btVector3 across = btVector3(nose.z(), 0, -nose.x()).normalized() * 3.0f;
    bool front[3];
    const double middle = onPicture(camera, ahead, view, &front[0]).x();
    const double first = onPicture(camera, ahead + across, view, &front[1]).x();
    const double second = onPicture(camera, ahead - across, view, &front[2]).x();
    QVERIFY(front[0] && front[1] && front[2]);
    // The picture puts one on each side of the road ahead.
    QVERIFY2((first - middle) * (second - middle) < 0, qPrintable(QStringLiteral("%1 %2 %3")
                                                                     .arg(middle).arg(first).arg(second)));
    const btVector3 screenRight = first > middle ? ahead + across : ahead - across;
    const btVector3 screenLeft = first > middle ? ahead - across : ahead + across;

    const trackdesign::Design &design = trackdesign::design(track);
    const MapProjection map = trackMapProjection(design, trackMapBox(view));
    const QPointF dot = onMap(map, at.x(), at.z());
    const QPointF heading = directionOnMap(nose.x(), nose.z());
    const double right = turnOnMap(heading, onMap(map, screenRight.x(), screenRight.z()) - dot);
    const double left = turnOnMap(heading, onMap(map, screenLeft.x(), screenLeft.z()) - dot);
    const QString figures = QStringLiteral("heading %1, %2; right %3, left %4")
                                .arg(heading.x()).arg(heading.y()).arg(right).arg(left);
    QVERIFY2(right > 0, qPrintable(figures));
    QVERIFY2(left < 0, qPrintable(figures));
    // The heading mark points where the point ahead lies on the map.
    const QPointF toAhead = onMap(map, ahead.x(), ahead.z()) - dot;
    QVERIFY2(QPointF::dotProduct(heading, toAhead) > 0.99 * std::hypot(toAhead.x(), toAhead.y()), qPrintable(figures));
}

QTEST_GUILESS_MAIN(MapViewTest)
#include "test_mapview.moc"
