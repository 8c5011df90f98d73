// The race on screen, read back from the display: the sky above the horizon, the track
// below it, the truck at the bottom centre where the chase camera keeps it, the picture
// moving with the truck and coming back with "r", and the three texts over it.
#include "race.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QtTest>

namespace {

const QRgb sky = qRgb(0, 0, 102);

// The truck's body is red; neither the tracks nor the crates are as red as this.
bool truckRed(QRgb pixel)
{
    return qRed(pixel) > 150 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}

int count(const QImage &image, const QRect &area, const std::function<bool(QRgb)> &test)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

bool differs(QRgb a, QRgb b, int levels)
{
    return std::abs(qRed(a) - qRed(b)) > levels || std::abs(qGreen(a) - qGreen(b)) > levels
        || std::abs(qBlue(a) - qBlue(b)) > levels;
}

// Where the texts are written in 18-pixel type: the frame rate at (20, 30), the lap at
// (20, 450) and the best lap at (140, 450), on the 800 x 480 view, each box from a little
// above the cap height to the descenders.
const QRect fpsBox(15, 12, 150, 28);
const QRect lapBox(15, 432, 115, 28);
const QRect bestBox(135, 432, 150, 28);

bool inTextBox(int x, int y)
{
    return fpsBox.contains(x, y) || lapBox.contains(x, y) || bestBox.contains(x, y);
}

// Pixels (outside the texts) that moved by more than a few levels between two frames.
double changedOutsideTexts(const QImage &a, const QImage &b, int levels = 24)
{
    int changed = 0, total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (inTextBox(x, y))
                continue;
            ++total;
            changed += differs(a.pixel(x, y), b.pixel(x, y), levels) ? 1 : 0;
        }
    return double(changed) / total;
}

QImage frameOf(Race &race)
{
    const QImage frame = paintedFrame(race.view);
    QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
    const GLenum error = gl->glGetError();
    if (error != GL_NO_ERROR)
        qWarning("GL error 0x%x after a frame", error);
    return frame;
}

} // namespace

class FrameTest : public QObject
{
    Q_OBJECT

private slots:
    void startOfEachTrack_data() { addTracks(); }
    void startOfEachTrack();
    void pictureFollowsTheTruckAndComesBackWithReset();
    void textsAreWrittenOverThePicture();
};

void FrameTest::startOfEachTrack()
{
    QFETCH(int, track);
    Race race(track);
    QVERIFY(race.start());
    race.run(3);
    const QImage frame = frameOf(race);
    QCOMPARE(frame.size(), QSize(800, 480));

    const QRect top(0, 0, 800, 48), lowerHalf(0, 240, 800, 240);
    const int skyAbove = count(frame, top, [](QRgb p) { return p == sky; });
    const int skyBelow = count(frame, lowerHalf, [](QRgb p) { return p == sky; });
    QSet<QRgb> colours;
    for (int y = lowerHalf.top(); y <= lowerHalf.bottom(); y += 3)
        for (int x = 0; x < 800; x += 3)
            colours.insert(frame.pixel(x, y));
    const QRect truckArea(300, 230, 200, 170);
    const int truckPixels = count(frame, truckArea, truckRed);
    const int redElsewhere = count(frame, frame.rect(), truckRed) - truckPixels;
    const QString figures = QString("sky %1 of %2 at the top, %3 in the lower half; %4 colours below; "
                                    "%5 red at the bottom centre, %6 elsewhere")
                                .arg(skyAbove).arg(top.width() * top.height()).arg(skyBelow)
                                .arg(colours.size()).arg(truckPixels).arg(redElsewhere);
    QVERIFY2(skyAbove > top.width() * top.height() / 2, qPrintable(figures));
    QVERIFY2(skyBelow == 0, qPrintable(figures));
    QVERIFY2(colours.size() > 200, qPrintable(figures));
    QVERIFY2(truckPixels > 1500 && truckPixels > 5 * redElsewhere, qPrintable(figures));
    qInfo("Track %d: %s", track, qPrintable(figures));
}

void FrameTest::pictureFollowsTheTruckAndComesBackWithReset()
{
    // The truck is put at its start by "r" for both pictures, so that it has settled there
    // alike, free of the brakes that held it through the count.
    Race race(2);
    QVERIFY(race.start());
    race.press(Qt::Key_R, "r");
    race.release(Qt::Key_R, "r");
    race.run(3);
    const QImage start = frameOf(race);

    race.press(Qt::Key_W, "w");
    race.run(3);
    race.release(Qt::Key_W, "w");
    const QImage driven = frameOf(race);

    race.press(Qt::Key_R, "r");
    race.release(Qt::Key_R, "r");
    race.run(3);
    const QImage reset = frameOf(race);

    const double moved = changedOutsideTexts(start, driven);
    const double back = changedOutsideTexts(start, reset);
    QVERIFY2(moved > 0.2, qPrintable(QString::number(moved)));
    QVERIFY2(back < 0.01, qPrintable(QString::number(back)));
    qInfo("pixels changed: %.4f after 3 s of \"w\", %.4f after \"r\"", moved, back);
}

// Two frames of the same standing race, a second apart and with another best lap: the
// picture is the same but for the texts, each text is drawn where it belongs, and the frame
// rate's text stands out from the sky.
void FrameTest::textsAreWrittenOverThePicture()
{
    Race race(1);
    QVERIFY(race.start());
    race.run(3);
    // The bodies held where they stand, so the two frames draw them at one place whatever
    // share of the last step each frame falls at.
    GameViewProbe::holdPose(race.view);
    const QImage before = frameOf(race);
    GameViewProbe::setBestLapMs(race.view, 65432);
    race.wait(1.1);
    const QImage after = frameOf(race);

    int changedIn[3] = {0, 0, 0};
    int changedOutside = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            if (before.pixel(x, y) == after.pixel(x, y))
                continue;
            if (fpsBox.contains(x, y))
                ++changedIn[0];
            else if (lapBox.contains(x, y))
                ++changedIn[1];
            else if (bestBox.contains(x, y))
                ++changedIn[2];
            else
                ++changedOutside;
        }
    const QString figures = QString("changed: %1 in the rate, %2 in the lap, %3 in the best lap, %4 elsewhere")
                                .arg(changedIn[0]).arg(changedIn[1]).arg(changedIn[2]).arg(changedOutside);
    QVERIFY2(changedOutside == 0, qPrintable(figures));
    QVERIFY2(changedIn[1] > 20 && changedIn[2] > 20, qPrintable(figures));

    const int written = count(after, fpsBox, [](QRgb p) { return p != sky; });
    QVERIFY2(written > 40, qPrintable(QString::number(written)));
    // Around the rate's text the sky is untouched.
    QCOMPARE(count(after, QRect(15, 40, 120, 10), [](QRgb p) { return p != sky; }), 0);
    qInfo("%s; %d pixels of the rate's text", qPrintable(figures), written);
}

QTEST_MAIN(FrameTest)
#include "test_frame.moc"
