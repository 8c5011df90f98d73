// Where the race's texts and its map stand, without a race: the texts' places and the map's
// square for views of many sizes, the speed in whole kilometres, and the map's projection of
// the world seen from above as the chase camera's picture has it (z up the map), with each
// track's whole road on its map.
#include "overlay/mapprojection.h"
#include "overlay/racetexts.h"
#include "world/trackinfo.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QtTest>

#include <memory>

namespace {

QRect textBox(const QFont &font, const QPointF &baseline, const QString &text)
{
    const QFontMetrics metrics(font);
    return QRect(baseline.toPoint() + QPoint(-2, -metrics.ascent() - 2),
                 QSize(metrics.horizontalAdvance(text) + 4, metrics.height() + 4));
}

} // namespace

class RaceTextsTest : public QObject
{
    Q_OBJECT

private slots:
    void textsAndMapHaveTheirPlaces_data();
    void textsAndMapHaveTheirPlaces();
    void speedReadsInWholeKilometres_data();
    void speedReadsInWholeKilometres();
    void mapProjectsTheWorldFromAbove_data();
    void mapProjectsTheWorldFromAbove();
};

void RaceTextsTest::textsAndMapHaveTheirPlaces_data()
{
    QTest::addColumn<QSize>("view");
    QTest::addColumn<QPointF>("lap");
    QTest::addColumn<QPointF>("best");
    QTest::addColumn<QPointF>("laps");
    QTest::addColumn<QRect>("map");

    QTest::newRow("handset") << QSize(800, 480) << QPointF(20, 450) << QPointF(140, 450) << QPointF(380, 450)
                             << QRect(636, 42, 144, 144);
    QTest::newRow("1920 x 1080 at 2.25") << QSize(853, 480) << QPointF(20, 450) << QPointF(140, 450)
                                         << QPointF(380, 450) << QRect(689, 42, 144, 144);
    QTest::newRow("2560 x 1080 at 2.25") << QSize(1138, 480) << QPointF(20, 450) << QPointF(140, 450)
                                         << QPointF(380, 450) << QRect(974, 42, 144, 144);
    QTest::newRow("tall phone") << QSize(400, 800) << QPointF(20, 770) << QPointF(140, 770) << QPointF(380, 770)
                                << QRect(247, 42, 133, 133);
    QTest::newRow("short strip") << QSize(800, 200) << QPointF(20, 170) << QPointF(140, 170) << QPointF(380, 170)
                                 << QRect(722, 42, 58, 58);
}

// The handset's texts where they always were; the map in the top right, under the speed,
// clear of the middle of the view where "Close" appears, of the lower corners (a thumb's
// 95 pixels) and of every text.
void RaceTextsTest::textsAndMapHaveTheirPlaces()
{
    QFETCH(QSize, view);
    QFETCH(QPointF, lap);
    QFETCH(QPointF, best);
    QFETCH(QPointF, laps);
    QFETCH(QRect, map);

    QCOMPARE(frameRateTextPlace, QPointF(20, 30));
    QCOMPARE(lapTextPlace(view.height()), lap);
    QCOMPARE(bestLapTextPlace(view.height()), best);
    QCOMPARE(lapCountTextPlace(view.height()), laps);
    QCOMPARE(labelPlace(lap), lap - QPointF(0, raceTextPixelSize));
    QCOMPARE(trackMapBox(view), map);

    QFont font;
    font.setPixelSize(raceTextPixelSize);
    const QString speed = speedText(123);
    const QFontMetrics metrics(font);
    const QPointF speedPlace = speedTextPlace(view.width(), metrics.horizontalAdvance(speed));
    QCOMPARE(speedPlace.y(), frameRateTextPlace.y());
    QCOMPARE(speedPlace.x() + metrics.horizontalAdvance(speed), view.width() - 20.0);

    QVERIFY(QRect(QPoint(0, 0), view).contains(map));
    QVERIFY(map.bottom() < view.height() / 2);
    const int thumb = 95;
    QVERIFY(!map.intersects(QRect(view.width() - thumb, view.height() - thumb, thumb, thumb)));
    QVERIFY(!map.intersects(QRect(0, view.height() - thumb, thumb, thumb)));
    const QRect speedBox = textBox(font, speedPlace, speed);
    QVERIFY(!map.intersects(speedBox));
    QVERIFY(!map.intersects(textBox(font, frameRateTextPlace, QStringLiteral("1234.56 fps"))));
    QFont label = font;
    label.setPixelSize(raceLabelPixelSize);
    for (const QPointF &bottom : {lap, best, laps}) {
        QVERIFY(!map.intersects(textBox(font, bottom, QStringLiteral("100.5"))));
        QVERIFY(!map.intersects(textBox(label, labelPlace(bottom), QStringLiteral("best"))));
        // The caption clear above its figure's capitals.
        QVERIFY(textBox(label, labelPlace(bottom), QStringLiteral("best")).bottom()
                <= bottom.y() - QFontMetrics(font).capHeight() + 2);
    }
}

void RaceTextsTest::speedReadsInWholeKilometres_data()
{
    QTest::addColumn<float>("kmh");
    QTest::addColumn<QString>("text");
    QTest::newRow("standing") << 0.0f << "0 km/h";
    QTest::newRow("creeping back") << -0.4f << "0 km/h";
    QTest::newRow("rounded up") << 62.5f << "63 km/h";
    QTest::newRow("rounded down") << 63.49f << "63 km/h";
    QTest::newRow("reversing") << -12.6f << "13 km/h";
    QTest::newRow("flying") << 151.2f << "151 km/h";
}

void RaceTextsTest::speedReadsInWholeKilometres()
{
    QFETCH(float, kmh);
    QFETCH(QString, text);
    QCOMPARE(speedText(kmh), text);
}

void RaceTextsTest::mapProjectsTheWorldFromAbove_data()
{
    QTest::addColumn<QRectF>("world");
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QPointF>("expected");

    const QRectF square(-100, -100, 200, 200);
    QTest::newRow("centre to centre") << square << QRectF(600, 40, 100, 100) << QPointF(0, 0) << QPointF(650, 90);
    // World x to the right and world z up the map, as the chase camera's picture has them.
    QTest::newRow("+x to the right") << square << QRectF(600, 40, 100, 100) << QPointF(100, 0) << QPointF(700, 90);
    QTest::newRow("+z up") << square << QRectF(600, 40, 100, 100) << QPointF(0, 100) << QPointF(650, 40);
    QTest::newRow("least x and z bottom left") << square << QRectF(600, 40, 100, 100) << QPointF(-100, -100)
                                               << QPointF(600, 140);
    // A wide world in a square keeps its proportions, centred from top to bottom.
    QTest::newRow("wide world") << QRectF(0, 0, 400, 100) << QRectF(0, 0, 100, 100) << QPointF(400, 100)
                                << QPointF(100, 37.5);
    QTest::newRow("off-centre world") << QRectF(-60, 20, 40, 40) << QRectF(10, 10, 80, 80) << QPointF(-40, 40)
                                      << QPointF(50, 50);
    QTest::newRow("off-centre world, far corner") << QRectF(-60, 20, 40, 40) << QRectF(10, 10, 80, 80)
                                                  << QPointF(-20, 60) << QPointF(90, 10);
}

void RaceTextsTest::mapProjectsTheWorldFromAbove()
{
    QFETCH(QRectF, world);
    QFETCH(QRectF, box);
    QFETCH(QPointF, point);
    QFETCH(QPointF, expected);
    const QPointF got = onMap(fitMap(world, box), point.x(), point.y());
    QVERIFY2(QLineF(got, expected).length() < 1e-9, qPrintable(QStringLiteral("%1, %2").arg(got.x()).arg(got.y())));

    // Headings: the nose along +x points right, along +z up; their length is one.
    QCOMPARE(directionOnMap(5, 0), QPointF(1, 0));
    QCOMPARE(directionOnMap(0, 0.5), QPointF(0, -1));
    QCOMPARE(directionOnMap(0, 0), QPointF(0, 0));
    // Each track is known by its model, and its whole road lies on its map.
    for (int track = 1; track <= 3; ++track) {
        std::unique_ptr<TrackInfo> info(createTrackInfo(track));
        const trackdesign::Design *design = designOfTrack(info->objPath);
        QVERIFY(design == &trackdesign::design(track));
        const QRectF mapBox(100, 100, 144, 144);
        const QPolygonF road = roadOnMap(*design, trackMapProjection(*design, mapBox));
        QVERIFY(road.size() > 50);
        QVERIFY(road.first() == road.last());
        QVERIFY(mapBox.contains(road.boundingRect()));
    }
    QVERIFY(!designOfTrack(QStringLiteral(":/textures/kori.obj")));
}

QTEST_MAIN(RaceTextsTest)
#include "test_racetexts.moc"
