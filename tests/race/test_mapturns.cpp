// A race driven with "w" and Right, then "w" and Left: while the chase camera's picture
// turns right, the map's dot curves clockwise and its heading mark turns clockwise with it;
// while the picture turns left, both turn anticlockwise. The picture's turn is read off the
// camera the frame draws with: a point of the world straight ahead drifts left on the screen
// as the view turns right.
#include "modelprojection.h"
#include "race.h"

#include "overlay/mapprojection.h"
#include "overlay/racetexts.h"
#include "world/trackdesign.h"

#include <QtTest>

#include <cmath>
#include <vector>

namespace {

// The signed angle from a to b on the map. The map's y grows downwards, so the cross product
// a.x b.y - a.y b.x is positive when b lies clockwise of a as the player sees it: right
// (1, 0) to down (0, 1) gives +1.
double clockwiseOnMap(const QPointF &a, const QPointF &b)
{
    return std::atan2(a.x() * b.y() - a.y() * b.x(), QPointF::dotProduct(a, b));
}

struct Look
{
    QPointF dot;          // the truck's dot
    QPointF mark;         // its heading mark's direction
    QMatrix4x4 camera;    // the camera the frame draws with
    btVector3 ahead;      // a point of the ground twenty units ahead of the nose
};

struct Turns
{
    double path = 0;   // the dot's path, clockwise positive, radians
    double mark = 0;   // the heading mark's
    double view = 0;   // pixels the point ahead drifted to the right on the screen
    QString text() const
    {
        return QStringLiteral("path %1 rad, mark %2 rad, view %3 px").arg(path).arg(mark).arg(view);
    }
};

} // namespace

class MapTurnsTest : public QObject
{
    Q_OBJECT

private slots:
    void mapTurnsAsTheViewTurns_data() { addTracks(); }
    void mapTurnsAsTheViewTurns();
};

void MapTurnsTest::mapTurnsAsTheViewTurns()
{
    QFETCH(int, track);
    Race race(track);
    QVERIFY(race.start());
    const QSize view = race.view->size();
    const MapProjection map = trackMapProjection(trackdesign::design(track), trackMapBox(view));
    auto look = [&] {
        const RacePose &pose = GameViewProbe::currentPose(race.view);
        const btVector3 at = pose.chassis.getOrigin();
        const btVector3 nose = pose.chassis.getBasis().getColumn(2);
        return Look{onMap(map, at.x(), at.z()), directionOnMap(nose.x(), nose.z()),
                    chaseCameraMatrix(view, pose.orientation, pose.camera),
                    at + btVector3(nose.x(), 0, nose.z()).normalized() * 20.0f};
    };

    // Settled on the road, then each key with "w" for three seconds, looked at four times a
    // second; the first second of each is the truck taking the new turn.
    race.run(1);
    race.press(Qt::Key_W, "w");
    Turns turns[2];
    for (int phase = 0; phase < 2; ++phase) {
        const int arrow = phase == 0 ? Qt::Key_Right : Qt::Key_Left;
        race.press(arrow, QString());
        race.run(1);
        std::vector<Look> looks{look()};
        for (int k = 0; k < 8; ++k) {
            race.run(0.25);
            looks.push_back(look());
        }
        race.release(arrow, QString());
        for (size_t k = 1; k < looks.size(); ++k) {
            const Look &was = looks[k - 1], &now = looks[k];
            if (k >= 2)
                turns[phase].path += clockwiseOnMap(was.dot - looks[k - 2].dot, now.dot - was.dot);
            turns[phase].mark += clockwiseOnMap(was.mark, now.mark);
            turns[phase].view += onPicture(now.camera, was.ahead, view).x() - onPicture(was.camera, was.ahead, view).x();
        }
    }
    const QString figures = QStringLiteral("Right: %1; Left: %2").arg(turns[0].text(), turns[1].text());
    qInfo("track %d: %s", track, qPrintable(figures));
    // The view turns right with Right, so the world ahead swings left, and the other way.
    QVERIFY2(turns[0].view < -100 && turns[1].view > 100, qPrintable(figures));
    // More than a radian on the map each way, the dot's path and its mark alike.
    QVERIFY2(turns[0].path > 1 && turns[0].mark > 1, qPrintable(figures));
    QVERIFY2(turns[1].path < -1 && turns[1].mark < -1, qPrintable(figures));
}

QTEST_MAIN(MapTurnsTest)
#include "test_mapturns.moc"
