// What the race writes over its picture, drawn into a plain picture without a view or a GL
// context: the frame rate from the frames counted and their clock, and each value of the race
// written in its own place and nowhere else.
#include "overlay/raceoverlay.h"
#include "overlay/racetexts.h"
#include "overlay/recordtexts.h"
#include "overlay/splittexts.h"
#include "overlay/touchlayout.h"
#include "race/raceparts.h"
#include "world/trackgates.h"
#include "world/trackinfo.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

namespace {

const QSize handset(800, 480);

struct Overlay
{
    Overlay()
        : track(createTrackInfo(1)),
          overlay(raceFigureFont(QGuiApplication::font()), raceCaptionFont(QGuiApplication::font()), track.get())
    {
    }

    // The overlay over a plain grey picture, as the view's painter starts: in the figures' font.
    QImage drawn(const OverlayFrame &frame)
    {
        QImage image(frame.viewSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(120, 130, 140));
        QPainter painter(&image);
        painter.setFont(raceFigureFont(QGuiApplication::font()));
        overlay.draw(painter, frame);
        return image;
    }

    std::unique_ptr<TrackInfo> track;
    RaceOverlay overlay;
};

// Where two pictures differ, as the smallest rectangle holding every pixel that differs.
QRect changed(const QImage &a, const QImage &b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// A text of the figures' font at `place` and up to `width` long, its rim included.
QRect figuresAt(QPointF place, int width)
{
    return QRect(int(place.x()) - 3, int(place.y()) - raceTextPixelSize - 3, width + 6, raceTextPixelSize + 9);
}

OverlayFrame handsetFrame()
{
    OverlayFrame frame;
    frame.viewSize = handset;
    frame.now = qint64(5) * 1000000000;
    frame.lapMs = 1234;
    frame.chassis.setOrigin(btVector3(0, 1, 0));
    return frame;
}

} // namespace

Q_DECLARE_METATYPE(std::function<void(OverlayFrame &)>)

class RaceOverlayTest : public QObject
{
    Q_OBJECT

private slots:
    void frameRateIsTheFramesOverTheirOwnClock_data();
    void frameRateIsTheFramesOverTheirOwnClock();
    void eachValueIsWrittenInItsOwnPlace_data();
    void eachValueIsWrittenInItsOwnPlace();
    void withoutTextsOnlyTheTouchControlsAreDrawn();
};

void RaceOverlayTest::frameRateIsTheFramesOverTheirOwnClock_data()
{
    QTest::addColumn<qint64>("periodNs");
    QTest::addColumn<qint64>("clockJumpNs");  // the race's clock replaced midway by one this far ahead
    QTest::newRow("60 Hz") << qint64(16666667) << qint64(0);
    QTest::newRow("144 Hz") << qint64(6944444) << qint64(0);
    QTest::newRow("7 Hz") << qint64(142857143) << qint64(0);
    QTest::newRow("60 Hz, clock replaced") << qint64(16666667) << qint64(3600) * 1000000000;
}

// Every 100 frames the clock starts again, with the frame that starts it; the rate is the
// frames since over the whole milliseconds since, and the frame that restarts the clock, which
// has no time behind it yet, keeps the rate before.
void RaceOverlayTest::frameRateIsTheFramesOverTheirOwnClock()
{
    QFETCH(qint64, periodNs);
    QFETCH(qint64, clockJumpNs);
    Overlay drawing;
    drawing.overlay.useTexts(RaceTexts::none);
    OverlayFrame frame;
    frame.viewSize = QSize(4, 4);
    const qint64 start = qint64(7) * 1000000000;
    qint64 offset = 0;
    qint64 restartedAt = 0;
    double expected = 0.0;
    for (int i = 0; i < 250; ++i) {
        if (i == 150 && clockJumpNs) {
            drawing.overlay.moveToClock(start + i * periodNs, start + i * periodNs + clockJumpNs);
            offset = clockJumpNs;
            restartedAt += clockJumpNs;  // the time so far goes on
        }
        const qint64 now = start + i * periodNs + offset;
        if (i % 100 == 0)
            restartedAt = now;
        drawing.overlay.countFrame(now);
        frame.now = now;
        drawing.drawn(frame);

        const int frames = i % 100 + 1;
        const qint64 elapsedMs = (now - restartedAt) / 1000000;
        if (elapsedMs > 0)
            expected = frames / (double(elapsedMs) / 1000.0);
        QCOMPARE(drawing.overlay.frameCount(), frames);
        QCOMPARE(drawing.overlay.fpsClock().elapsedMs(now), int(elapsedMs));
        QCOMPARE(drawing.overlay.frameRateShown(), expected);
    }
    // Near the frames' own rate once a whole hundred is behind the clock.
    QVERIFY(std::abs(drawing.overlay.frameRateShown() - 1e9 / periodNs) < 0.03 * 1e9 / periodNs);
}

void RaceOverlayTest::eachValueIsWrittenInItsOwnPlace_data()
{
    using Change = std::function<void(OverlayFrame &)>;
    QTest::addColumn<Change>("change");
    QTest::addColumn<QRect>("place");
    const int h = handset.height(), w = handset.width();
    const QRect map = trackMapBox(handset).adjusted(-1, -1, 1, 1);
    const TouchLayout keys = touchLayout(handset, true);
    QRect controls;
    for (const PlacedControl &placed : placedControls(keys))
        controls |= placed.place.toAlignedRect().adjusted(-2, -2, 2, 2);

    QTest::newRow("lap time") << Change([](OverlayFrame &f) { f.lapMs = 65432; })
                              << figuresAt(lapTextPlace(h), 90);
    QTest::newRow("best lap") << Change([](OverlayFrame &f) { f.bestLapMs = 61234; })
                              << figuresAt(bestLapTextPlace(h), 90);
    QTest::newRow("laps") << Change([](OverlayFrame &f) { f.lapsCompleted = 12; })
                          << figuresAt(lapCountTextPlace(h), 40);
    // The speed ends 20 pixels from the right edge, on the frame rate's baseline.
    QTest::newRow("speed") << Change([](OverlayFrame &f) { f.speedKmh = 123.4f; })
                           << QRect(w / 2, 30 - raceTextPixelSize - 3, w / 2 - 17, raceTextPixelSize + 9);
    // The record with its caption above it.
    QTest::newRow("record") << Change([](OverlayFrame &f) { f.recordMs = 28933; })
                            << figuresAt(recordTextPlace(h), 90).adjusted(0, -raceTextPixelSize, 0, 0);
    QTest::newRow("new record") << Change([](OverlayFrame &f) {
        f.recordMs = 28933;
        f.newRecordAnnounced = true;
    }) << figuresAt(recordTextPlace(h), 90).adjusted(0, -raceTextPixelSize, 0, 0)
          .united(QRect(0, int(newRecordTextPlace(handset, 0).y()) - raceTextPixelSize - 3, w, raceTextPixelSize + 9));
    // The states of Track 1's gates, the first as given.
    const std::size_t gateCount = trackGates(*std::unique_ptr<TrackInfo>(createTrackInfo(1))).along.size();
    auto firstGate = [gateCount](GateState state) {
        return Change([gateCount, state](OverlayFrame &f) {
            f.gates.assign(gateCount, GateState::ahead);
            f.gates[0] = state;
        });
    };
    QTest::newRow("a gate passed") << firstGate(GateState::passed) << map;
    QTest::newRow("a gate missed") << firstGate(GateState::missed) << map;
    // Under the map, in the captions' letters, its right end under the map's.
    QTest::newRow("gate missed text") << Change([](OverlayFrame &f) { f.lapMissed = true; })
                                      << QRect(w / 2, map.bottom(), w / 2 - 17, raceLabelPixelSize + 12);
    // Over the lap clock's caption, ahead or behind alike.
    QTest::newRow("split behind") << Change([](OverlayFrame &f) { f.splitMs = 412; })
                                  << figuresAt(splitTextPlace(h), 90);
    QTest::newRow("split ahead") << Change([](OverlayFrame &f) { f.splitMs = -412; })
                                 << figuresAt(splitTextPlace(h), 90);
    QTest::newRow("truck moved") << Change([](OverlayFrame &f) { f.chassis.setOrigin(btVector3(30, 1, -20)); })
                                 << map;
    QTest::newRow("touch controls") << Change([](OverlayFrame &f) {
        f.touchControlsShown = true;
        f.keysSteer = true;
    }) << controls;
}

// Two frames that differ in one value differ only where that value is written: no text reads
// another's value or lands in another's place. A test frame's values stand apart from each
// other, so a value written where another belongs shows.
void RaceOverlayTest::eachValueIsWrittenInItsOwnPlace()
{
    using Change = std::function<void(OverlayFrame &)>;
    QFETCH(Change, change);
    QFETCH(QRect, place);
    Overlay drawing;
    const OverlayFrame before = handsetFrame();
    OverlayFrame after = before;
    change(after);
    const QImage first = drawing.drawn(before);
    QCOMPARE(drawing.drawn(before), first);  // the same values draw the same picture
    const QRect differs = changed(first, drawing.drawn(after));
    QVERIFY2(!differs.isEmpty(), "nothing changed");
    QVERIFY2(place.contains(differs), qPrintable(QStringLiteral("changed (%1, %2) %3 x %4")
                                                    .arg(differs.x()).arg(differs.y())
                                                    .arg(differs.width()).arg(differs.height())));
}

// Without texts the picture is left as it is, but for the touch controls once shown: over the
// race and lighter, a held one lighter still, and nothing but its own place changed by it.
void RaceOverlayTest::withoutTextsOnlyTheTouchControlsAreDrawn()
{
    Overlay drawing;
    OverlayFrame frame = handsetFrame();
    QImage untouched(handset, QImage::Format_ARGB32_Premultiplied);
    untouched.fill(QColor(120, 130, 140));
    drawing.overlay.useTexts(RaceTexts::none);
    QCOMPARE(drawing.drawn(frame), untouched);

    // The touch controls are drawn over any choice of texts, a held one lighter.
    frame.touchControlsShown = true;
    const QImage shown = drawing.drawn(frame);
    frame.touchHeld.set(controlBit(Control::Forward));
    const QImage held = drawing.drawn(frame);
    const QRectF drive = touchLayout(handset, false).drive;
    QVERIFY(drive.toAlignedRect().adjusted(-2, -2, 2, 2).contains(changed(shown, held)));
    const QPoint inside = (drive.topLeft() + QPointF(20, 20)).toPoint();
    QVERIFY(QColor(held.pixel(inside)).lightness() > QColor(shown.pixel(inside)).lightness());
    QVERIFY(QColor(shown.pixel(inside)).lightness() > QColor(untouched.pixel(inside)).lightness());
}

QTEST_MAIN(RaceOverlayTest)
#include "test_raceoverlay.moc"
