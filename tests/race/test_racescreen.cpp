// What the race's screen tells the player, and whether it can be read: frames of every
// track, at the start, in the middle of a lap and off the road, in which each text must stand
// out from what lies behind it (the contrast of its letters against the pixels around them,
// as the web's accessibility guidelines reckon it) and the map's dot must be where the truck
// is. Run on a desktop of a given size, as the game scales to it. With TARVOLA_PICTURES set
// to a folder, the frames are saved there as well.
#include "race.h"

#include "windows/screenscale.h"
#include "windows/xscreensize.h"
#include "overlay/mapprojection.h"
#include "overlay/racetexts.h"
#include "gfx/objloader.h"

#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QScreen>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// The relative luminance of a colour on the sRGB screen, 0 for black and 1 for white.
double luminance(QRgb rgb)
{
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrastRatio(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A text's letters are the pixels within its box that the text changed (against a frame
// without texts) and that are near its ink; around them lie the pixels up to two pixels
// from a letter that are not letters themselves. The figure sets the letters' mean luminance
// against that of the pixels around them in `behind`: the frame itself, or a bare frame for
// letters without their rim.
double textContrast(const QImage &shown, const QImage &bare, const QRect &box, QRgb ink, const QImage &behind)
{
    const QRect inside = box.intersected(shown.rect());
    auto isInk = [&](int x, int y) {
        const QRgb p = shown.pixel(x, y);
        const int distance = std::abs(qRed(p) - qRed(ink)) + std::abs(qGreen(p) - qGreen(ink))
            + std::abs(qBlue(p) - qBlue(ink));
        return p != bare.pixel(x, y) && distance < 90;
    };
    QImage letters(inside.size(), QImage::Format_Grayscale8);
    letters.fill(0);
    double inkSum = 0, aroundSum = 0;
    int inkCount = 0, aroundCount = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (isInk(x, y)) {
                letters.setPixel(x - inside.left(), y - inside.top(), 255);
                inkSum += luminance(shown.pixel(x, y));
                ++inkCount;
            }
    const int reach = 2;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (qGray(letters.pixel(x - inside.left(), y - inside.top())))
                continue;
            bool near = false;
            for (int dy = -reach; dy <= reach && !near; ++dy)
                for (int dx = -reach; dx <= reach && !near; ++dx) {
                    const QPoint n(x - inside.left() + dx, y - inside.top() + dy);
                    near = letters.rect().contains(n) && qGray(letters.pixel(n));
                }
            if (near) {
                aroundSum += luminance(behind.pixel(x, y));
                ++aroundCount;
            }
        }
    if (inkCount == 0 || aroundCount == 0)
        return 0;
    return contrastRatio(inkSum / inkCount, aroundSum / aroundCount);
}

// One text of the race's screen: where it is written (in the design's pixels) and its ink.
struct ScreenText
{
    const char *name;
    QRect box;
    QRgb ink;
    bool specified;  // one of the handset's three texts
};

QRect textBox(const QFont &font, const QPointF &baseline, const QString &text)
{
    const QFontMetrics metrics(font);
    return QRect(baseline.toPoint() + QPoint(-2, -metrics.ascent() - 2),
                 QSize(metrics.horizontalAdvance(text) + 4, metrics.height() + 4));
}

QRect scaled(const QRect &rect, qreal ratio)
{
    return QRect(QPoint(int(std::floor(rect.left() * ratio)), int(std::floor(rect.top() * ratio))),
                 QPoint(int(std::ceil((rect.right() + 1) * ratio)) - 1, int(std::ceil((rect.bottom() + 1) * ratio)) - 1));
}

// The truck put down at a place, headed along (dx, dz), rolling at `speed` units a second.
void putTruck(Race &race, double x, double z, double ground, double dx, double dz, float speed)
{
    btRigidBody *chassis = race.chassis();
    btTransform place(btQuaternion(btVector3(0, 1, 0), btScalar(std::atan2(dx, dz))),
                      btVector3(btScalar(x), btScalar(ground + 1.6), btScalar(z)));
    chassis->setCenterOfMassTransform(place);
    chassis->setInterpolationWorldTransform(place);
    chassis->getMotionState()->setWorldTransform(place);
    chassis->setLinearVelocity(place.getBasis().getColumn(2) * speed);
    chassis->setAngularVelocity(btVector3(0, 0, 0));
    GameViewProbe::vehicle(race.view)->resetSuspension();
}

} // namespace

class RaceScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void everyTextReadsAndTheDotIsTheTruck_data() { addTracks(); }
    void everyTextReadsAndTheDotIsTheTruck();
    void mapMarksTheCheckpointAndHidesWithM();
};

namespace {

// The race's frame now, with every text, with the handset's texts alone and plain, and bare.
struct Frames
{
    QImage all, plain, bare;
};

Frames framesOf(Race &race)
{
    GameViewProbe::holdPose(race.view);
    Frames frames;
    race.view->useRaceTexts(GLWidget::RaceTexts::none);
    frames.bare = paintedFrame(race.view);
    race.view->useRaceTexts(GLWidget::RaceTexts::specified);
    frames.plain = paintedFrame(race.view);
    race.view->useRaceTexts(GLWidget::RaceTexts::all);
    frames.all = paintedFrame(race.view);
    return frames;
}

// Where a place off the road lies: beside the road a quarter of the way round, twice the
// road's width out, on the side away from the road's other stretches.
bool offTheRoad(const trackdesign::Design &design, const std::vector<trackdesign::Waypoint> &road,
                double &x, double &z, double &dx, double &dz)
{
    for (size_t i = road.size() / 4; i < road.size(); i += 3) {
        const trackdesign::Waypoint &a = road[i], &b = road[(i + 1) % road.size()];
        dx = b.x - a.x;
        dz = b.z - a.z;
        const double length = std::hypot(dx, dz);
        dx /= length;
        dz /= length;
        for (int side : {1, -1}) {
            x = a.x - side * dz * design.roadWidth * 2;
            z = a.z + side * dx * design.roadWidth * 2;
            const QRectF bounds = trackWorldBounds(design).adjusted(15, 15, -15, -15);
            if (bounds.contains(x, z) && trackdesign::nearestOnRoad(road, x, z).distance > design.roadWidth * 1.5
                && std::hypot(x - trackdesign::crateX, z - trackdesign::crateZ) > 20)
                return true;
        }
    }
    return false;
}

} // namespace

// At the start, halfway round and on the grass beside the road: every text's letters stand
// out from what is around them by at least the guidelines' 4.5 : 1 for ordinary text, and
// the map's dot is where the truck stands, its stroke the way the truck faces.
void RaceScreenTest::everyTextReadsAndTheDotIsTheTruck()
{
    QFETCH(int, track);
    Race race(track);
    QVERIFY(race.start());
    race.run(1.5);

    const trackdesign::Design &design = trackdesign::design(track);
    const std::vector<trackdesign::Waypoint> road = trackdesign::centreLine(design, 2.0);
    ObjCorners corners;
    std::unique_ptr<btTriangleMesh> mesh(loadObjMesh(race.track->objPath, corners));
    auto groundAt = [&](double x, double z) {
        double h = 0;
        return trackdesign::groundHeightAt(corners.positions, x, z, h) ? h : 0.0;
    };

    const qreal ratio = race.view->devicePixelRatioF();
    const QSize view = race.view->size();
    const QString pictures = qEnvironmentVariable("TARVOLA_PICTURES");
    for (const char *moment : {"start", "mid-lap", "off the road"}) {
        if (QByteArray(moment) == "mid-lap") {
            const trackdesign::Waypoint &a = road[road.size() / 2], &b = road[road.size() / 2 + 1];
            putTruck(race, a.x, a.z, groundAt(a.x, a.z), b.x - a.x, b.z - a.z, 12);
            race.run(0.5);
        } else if (QByteArray(moment) == "off the road") {
            double x = 0, z = 0, dx = 0, dz = 0;
            QVERIFY(offTheRoad(design, road, x, z, dx, dz));
            putTruck(race, x, z, groundAt(x, z), dx, dz, 0);
            race.run(1.5);
        }
        const Frames frames = framesOf(race);
        if (!pictures.isEmpty()) {
            QDir().mkpath(pictures);
            const QSize screen = QGuiApplication::primaryScreen()->size() * QGuiApplication::primaryScreen()->devicePixelRatio();
            frames.all.save(QDir(pictures).filePath(QStringLiteral("%1x%2-track%3-%4.png")
                                                        .arg(screen.width()).arg(screen.height()).arg(track)
                                                        .arg(QString::fromLatin1(moment).replace(' ', '-'))));
        }

        QFont font = race.view->font();
        QFont label = font;
        label.setPixelSize(raceLabelPixelSize);
        const QString speed = speedText(float(GameViewProbe::vehicle(race.view)->getCurrentSpeedKmHour()));
        const QFontMetrics metrics(font);
        const QRgb black = qRgb(0, 0, 0), caption = captionInk.rgb();
        const int h = view.height();
        const ScreenText texts[] = {
            {"fps", textBox(font, frameRateTextPlace, QStringLiteral("0000.00 fps")), black, true},
            {"lap", textBox(font, lapTextPlace(h), QStringLiteral("000.000")), black, true},
            {"best", textBox(font, bestLapTextPlace(h), QStringLiteral("000.000")), black, true},
            {"speed", textBox(font, speedTextPlace(view.width(), metrics.horizontalAdvance(speed)), speed), black, false},
            {"laps", textBox(font, lapCountTextPlace(h), QStringLiteral("00")), black, false},
            {"caption lap", textBox(label, labelPlace(lapTextPlace(h)), QStringLiteral("lap")), caption, false},
            {"caption best", textBox(label, labelPlace(bestLapTextPlace(h)), QStringLiteral("best")), caption, false},
            {"caption laps", textBox(label, labelPlace(lapCountTextPlace(h)), QStringLiteral("laps")), caption, false},
        };
        QString figures;
        for (const ScreenText &text : texts) {
            const QRect box = scaled(text.box, ratio);
            const double withRim = textContrast(frames.all, frames.bare, box, text.ink, frames.all);
            // The same letters without their rim, over the ground behind them.
            const double plain = textContrast(text.specified ? frames.plain : frames.all, frames.bare, box, text.ink,
                                              frames.bare);
            figures += QStringLiteral(" %1 %2 (plain %3)").arg(QLatin1String(text.name)).arg(withRim, 0, 'f', 1)
                           .arg(plain, 0, 'f', 1);
            QVERIFY2(withRim >= 4.5, qPrintable(QStringLiteral("track %1, %2, %3: contrast %4")
                                                    .arg(track).arg(QLatin1String(moment))
                                                    .arg(QLatin1String(text.name)).arg(withRim)));
        }
        qInfo("track %d %dx%d %s:%s", track, frames.all.width(), frames.all.height(), moment, qPrintable(figures));

        // The dot: the map's yellow nearest and farthest from where the truck is projected.
        const btTransform chassis = GameViewProbe::shownPose(race.view).chassis;
        const QPointF expected = onMap(trackMapProjection(design, trackMapBox(view)), chassis.getOrigin().x(),
                                       chassis.getOrigin().z()) * ratio;
        const btVector3 nose = chassis.getBasis().getColumn(2);
        const QPointF tip = expected + directionOnMap(nose.x(), nose.z()) * 10.0 * ratio;
        const QRect mapPixels = scaled(trackMapBox(view), ratio);
        QPointF sum;
        int count = 0;
        QPointF farthest = expected;
        for (int y = mapPixels.top(); y <= mapPixels.bottom(); ++y)
            for (int x = mapPixels.left(); x <= mapPixels.right(); ++x) {
                const QRgb p = frames.all.pixel(x, y);
                if (qRed(p) > 230 && qGreen(p) > 195 && qGreen(p) < 245 && qBlue(p) < 40) {
                    const QPointF at(x + 0.5, y + 0.5);
                    if (QLineF(at, expected).length() < 5 * ratio) {
                        sum += at;
                        ++count;
                    }
                    if (QLineF(at, expected).length() > QLineF(farthest, expected).length())
                        farthest = at;
                }
            }
        QVERIFY2(count > 10, moment);
        const QPointF centre = sum / count;
        const QString where = QStringLiteral("track %1 %2: dot at %3, %4, truck at %5, %6; stroke to %7, %8 for %9, %10")
                                  .arg(track).arg(QLatin1String(moment)).arg(centre.x()).arg(centre.y())
                                  .arg(expected.x()).arg(expected.y()).arg(farthest.x()).arg(farthest.y())
                                  .arg(tip.x()).arg(tip.y());
        qInfo("%s", qPrintable(where));
        QVERIFY2(QLineF(centre, expected).length() < 2.0 * ratio, qPrintable(where));
        QVERIFY2(QLineF(farthest, tip).length() < 2.5 * ratio, qPrintable(where));
    }
}

// The checkpoint's ring on the map fills once the truck has passed it this lap and empties
// when the lap is done; "m" hides the whole map and shows it again, and the texts stay.
void RaceScreenTest::mapMarksTheCheckpointAndHidesWithM()
{
    Race race(2);
    QVERIFY(race.start());
    race.run(1);
    const QSize view = race.view->size();
    const qreal ratio = race.view->devicePixelRatioF();
    const trackdesign::Design &design = trackdesign::design(2);
    const QPoint check = (onMap(trackMapProjection(design, trackMapBox(view)), race.track->checkpoint.x(),
                                race.track->checkpoint.z()) * ratio).toPoint();
    auto green = [](QRgb p) { return qGreen(p) > 180 && qRed(p) < 120 && qBlue(p) < 120; };

    QVERIFY(!green(framesOf(race).all.pixel(check)));
    GameViewProbe::passGates(race.view);
    const Frames passed = framesOf(race);
    QVERIFY(green(passed.all.pixel(check)));

    const QRect mapPixels = scaled(trackMapBox(view), ratio);
    race.press(Qt::Key_M, "m");
    race.release(Qt::Key_M, "m");
    QVERIFY(!GameViewProbe::mapShown(race.view));
    const Frames hidden = framesOf(race);
    QCOMPARE(hidden.all.copy(mapPixels), hidden.bare.copy(mapPixels));
    QVERIFY(hidden.all.copy(scaled(QRect(0, 0, 150, 40), ratio)) != hidden.bare.copy(scaled(QRect(0, 0, 150, 40), ratio)));
    race.press(Qt::Key_M, "m");
    race.release(Qt::Key_M, "m");
    QVERIFY(framesOf(race).all.copy(mapPixels) != hidden.bare.copy(mapPixels));

    // "Close" shown over the race never covers the map.
    QTest::mouseClick(race.handle(), Qt::LeftButton, Qt::NoModifier, race.inWindow(race.view, QPoint(400, 300)));
    QTRY_VERIFY(GameViewProbe::closeButton(race.view)->isVisible());
    QVERIFY(!GameViewProbe::closeButton(race.view)->geometry().intersects(trackMapBox(view)));
}

int main(int argc, char *argv[])
{
    // As the game starts: the scale from the screen, then the application.
    XScreenQuery screenQuery;
    scaleToScreen(argc, argv, screenQuery);
    QApplication application(argc, argv);
    screenQuery.close();
    RaceScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_racescreen.moc"
