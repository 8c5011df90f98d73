// The tilt readings without a display: the handset's accelerometer line, read as the
// sensor's pattern reads it and from its file, and the tilt the keys lean to and how it moves
// there. Races steered by them are in test_race.
#include "controls/keyboardtilt.h"
#include "device/accelerometer.h"

#include <QFile>
#include <QRegExp>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

void writeSensorLine(const QString &path, const QByteArray &line)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(line);
}

} // namespace

class TiltReadingsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void accelerometerLines_data();
    void accelerometerLines();
    void accelerometerLinesReadAsTheSensorPatternDoes();
    void keyboardTiltFollowsTheKeys_data();
    void keyboardTiltFollowsTheKeys();
    void keyboardTiltMovesSmoothlyWhateverTheTickRate();

private:
    QTemporaryDir scratchDir;
    QTemporaryDir *scratch = &scratchDir;
};

void TiltReadingsTest::initTestCase()
{
    QVERIFY(qEnvironmentVariableIsEmpty("DISPLAY"));
    QVERIFY(scratch->isValid());
}

void TiltReadingsTest::accelerometerLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("tilt");
    QTest::newRow("three numbers") << QByteArray("-18 -990 54\n") << -18;
    QTest::newRow("two numbers") << QByteArray("12 34\n") << 0;
    QTest::newRow("a leading space") << QByteArray(" 7 8 9\n") << 7;
    QTest::newRow("two spaces after the first") << QByteArray("7  8 9\n") << 0;
    QTest::newRow("text before the numbers") << QByteArray("coord: 250 -3 940\n") << 250;
    QTest::newRow("no line feed") << QByteArray("500 0 0") << 500;
    QTest::newRow("minus inside a number") << QByteArray("1-2 3 4\n") << 0;
    QTest::newRow("two minus signs") << QByteArray("--3 4 5\n") << 0;
    QTest::newRow("the rest after a NUL") << QByteArray("5 6\0 7 8 9\n", 12) << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("beyond an int") << QByteArray("99999999999 1 2\n") << 0;
    QTest::newRow("a broken triple before a whole one") << QByteArray("4 5  6 7 8\n") << 6;
    QTest::newRow("a reading on the second line") << QByteArray("5 6\n7 8 9\n") << 0;
    // Whatever the file holds, a reading looks at its first bytes only: a tick costs what a
    // normal line costs, and a reading that reaches beyond them counts as none.
    QTest::newRow("1 MB of digits") << QByteArray(1024 * 1024, '7') << 0;
    QTest::newRow("1 MB of NULs") << QByteArray(1024 * 1024, '\0') << 0;
    QTest::newRow("a line of 4096 spaces") << QByteArray(4096, ' ') + '\n' << 0;
    QTest::newRow("a reading that ends at the limit")
        << QByteArray(accelerometerLineLimit - 5, 'x') + "5 6 7\n" << 5;
    QTest::newRow("a reading one byte past the limit")
        << QByteArray(accelerometerLineLimit - 4, 'x') + "5 6 7\n" << 0;
    QTest::newRow("a reading after 1 MB of text")
        << QByteArray(1024 * 1024, 'x') + "-18 -990 54\n" << 0;
}

void TiltReadingsTest::accelerometerLines()
{
    QFETCH(QByteArray, line);
    QFETCH(int, tilt);
    QCOMPARE(tiltFromLine(line), tilt);

    const QString path = scratch->filePath("coord");
    writeSensorLine(path, line);
    float accelX = 123.0f;
    readAccelerometerFile(path, accelX);
    QCOMPARE(accelX, float(tilt));
    QFile::remove(path);
    readAccelerometerFile(path, accelX);
    QCOMPARE(accelX, float(tilt));
}

// Every line of up to seven bytes made of a digit, a minus sign, a space and a letter: the
// reading's one-pass search finds the first number that the sensor's pattern, searched
// anywhere in the line, captures.
void TiltReadingsTest::accelerometerLinesReadAsTheSensorPatternDoes()
{
    const char bytes[] = {'1', '-', ' ', 'x'};
    QRegExp pattern(QStringLiteral("([0-9-]+) ([0-9-]+) ([0-9-]+)"));
    int lines = 0;
    for (int length = 0; length <= 7; ++length) {
        int count = 1;
        for (int i = 0; i < length; ++i)
            count *= 4;
        for (int n = 0; n < count; ++n) {
            QByteArray line;
            for (int i = 0, rest = n; i < length; ++i, rest /= 4)
                line += bytes[rest % 4];
            pattern.indexIn(QString::fromLatin1(line), 0);
            const int expected = pattern.cap(1).toInt();
            if (tiltFromLine(line) != expected)
                QFAIL(qPrintable(QString("\"%1\" gives %2, the pattern %3")
                                     .arg(QString::fromLatin1(line))
                                     .arg(tiltFromLine(line))
                                     .arg(expected)));
            ++lines;
        }
    }
    QCOMPARE(lines, 21845);
}

void TiltReadingsTest::keyboardTiltFollowsTheKeys_data()
{
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("right");
    QTest::addColumn<float>("speed");
    QTest::addColumn<float>("target");
    QTest::newRow("nothing held") << false << false << 0.0f << 0.0f;
    QTest::newRow("both held") << true << true << 30.0f << 0.0f;
    QTest::newRow("left, standing") << true << false << 0.0f << 500.0f;
    QTest::newRow("right, walking pace") << false << true << 10.0f << -500.0f;
    QTest::newRow("left, 45 km/h") << true << false << 45.0f << 350.0f;
    QTest::newRow("left, 80 km/h") << true << false << 80.0f << 200.0f;
    QTest::newRow("right, 150 km/h") << false << true << 150.0f << -200.0f;
    QTest::newRow("left, reversing at 45 km/h") << true << false << -45.0f << 350.0f;
}

void TiltReadingsTest::keyboardTiltFollowsTheKeys()
{
    QFETCH(bool, left);
    QFETCH(bool, right);
    QFETCH(float, speed);
    QFETCH(float, target);
    QCOMPARE(keyboardTiltTarget(left, right, speed), target);
}

void TiltReadingsTest::keyboardTiltMovesSmoothlyWhateverTheTickRate()
{
    // From level to full tilt: most of the way in 0.3 s, never past the target, and the
    // same path at 30 and at 1000 ticks a second.
    for (int ticksPerSecond : {30, 60, 1000}) {
        float reading = 0;
        float previous = 0;
        for (int tick = 0; tick < ticksPerSecond * 3 / 10; ++tick) {
            reading = approachTilt(reading, 500, 1.0 / ticksPerSecond);
            QVERIFY(reading >= previous && reading <= 500);
            previous = reading;
        }
        QVERIFY2(reading > 450 && reading < 490, qPrintable(QString::number(reading)));
        QVERIFY(std::fabs(reading - approachTilt(0, 500, 0.3)) < 0.01f);
    }
}

QTEST_GUILESS_MAIN(TiltReadingsTest)
#include "test_tiltreadings.moc"
