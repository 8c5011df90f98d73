// The count at a race's start without a display: what it shows and whether the truck is held
// at each moment of its four seconds, and the one step that lets the truck go.
#include "world/countdown.h"

#include <QtTest>

Q_DECLARE_METATYPE(CountPhase)

namespace {
const qint64 ms = 1000000;
}

class CountdownTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(qEnvironmentVariableIsEmpty("DISPLAY")); }
    void countAtItsTimes_data();
    void countAtItsTimes();
    void goTakenOnceByTheStepThatReachesIt();
    void freshCountAndAnotherClock();
};

void CountdownTest::countAtItsTimes_data()
{
    QTest::addColumn<qint64>("since");
    QTest::addColumn<CountPhase>("phase");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("held");

    QTest::newRow("before the count") << -1 * ms << CountPhase::Over << QString() << false;
    QTest::newRow("0 ms: three") << 0 * ms << CountPhase::Three << "3" << true;
    QTest::newRow("999 ms: still three") << 999 * ms << CountPhase::Three << "3" << true;
    QTest::newRow("1000 ms: two") << 1000 * ms << CountPhase::Two << "2" << true;
    QTest::newRow("1999 ms: still two") << 1999 * ms << CountPhase::Two << "2" << true;
    QTest::newRow("2000 ms: one") << 2000 * ms << CountPhase::One << "1" << true;
    QTest::newRow("2999 ms: still one, a nanosecond before go") << 3000 * ms - 1 << CountPhase::One << "1" << true;
    QTest::newRow("3000 ms: go, let go") << 3000 * ms << CountPhase::Go << "go" << false;
    QTest::newRow("3999 ms: go's second") << 3999 * ms << CountPhase::Go << "go" << false;
    QTest::newRow("4000 ms: after go's second, nothing") << 4000 * ms << CountPhase::Over << QString() << false;
    QTest::newRow("a minute on") << 60000 * ms << CountPhase::Over << QString() << false;
}

void CountdownTest::countAtItsTimes()
{
    QFETCH(qint64, since);
    QFETCH(CountPhase, phase);
    QFETCH(QString, text);
    QFETCH(bool, held);
    QCOMPARE(countPhase(since), phase);
    QCOMPARE(countText(phase), text);
    QCOMPARE(truckHeld(phase), held);
    // The same on a race's clock that began far from zero.
    Countdown count;
    const qint64 begun = 7777 * ms + 123;
    count.begin(begun);
    QCOMPARE(count.phase(begun + since), phase);
    QCOMPARE(count.text(begun + since), text);
}

// Steps of 1/60 s from the count's start: the 180th stands for go itself and is the one that
// takes it; none before, and none after.
void CountdownTest::goTakenOnceByTheStepThatReachesIt()
{
    Countdown count;
    QVERIFY(!count.waiting());
    QVERIFY(!count.takeGo(5000 * ms));  // never begun: nothing to let go
    const qint64 begun = 500 * ms;
    count.begin(begun);
    QCOMPARE(count.goAt(), begun + 3000 * ms);
    int takenAt = -1;
    for (int step = 1; step <= 300; ++step) {
        const qint64 stepTime = begun + step * 1000000000LL / 60;
        QCOMPARE(count.waiting(), takenAt < 0);
        if (count.takeGo(stepTime)) {
            QCOMPARE(takenAt, -1);
            takenAt = step;
        }
    }
    QCOMPARE(takenAt, 180);
    // A late step, after a stall, takes it too.
    count.begin(begun);
    QVERIFY(!count.takeGo(begun + 2999 * ms));
    QVERIFY(count.takeGo(begun + 3250 * ms));
    QVERIFY(!count.waiting());
}

void CountdownTest::freshCountAndAnotherClock()
{
    Countdown count;
    count.begin(0);
    QVERIFY(count.takeGo(3000 * ms));
    // A fresh start counts again from its own moment.
    count.begin(10000 * ms);
    QVERIFY(count.waiting());
    QCOMPARE(count.text(10500 * ms), QStringLiteral("3"));
    QVERIFY(!count.takeGo(12999 * ms));
    // Another clock that reads 1 s where the old one reads 11 s: the count goes on where it was.
    count.moveToClock(11000 * ms, 1000 * ms);
    QCOMPARE(count.text(1500 * ms), QStringLiteral("2"));
    QCOMPARE(count.goAt(), 3000 * ms);
    QVERIFY(count.takeGo(3000 * ms));
}

QTEST_APPLESS_MAIN(CountdownTest)
#include "test_countdown.moc"
