// A paused race without a race: the race's clock that stands still while paused and the
// world's steps on it, the race's laps as the pause screen and the tuning screen write them,
// and the pause screen's place among the race's texts and touch controls.
#include "overlay/pausescreen.h"
#include "overlay/racetexts.h"
#include "overlay/touchlayout.h"
#include "race/steppacer.h"
#include "world/pauseclock.h"
#include "world/racelaps.h"

#include <QtTest>

#include <optional>
#include <vector>

namespace {

// In nanoseconds and 64 bits wide, so that products such as 60 * second do not overflow.
const qint64 second = 1000000000;

struct ClockStep
{
    // Read calls nothing that changes the clock; Pause and GoOn make their call at the step's
    // moment, and then the clock is read there too.
    enum Kind { Read, Pause, GoOn } kind;
    qint64 at;         // the other clock
    qint64 expected;   // what the race's clock reads there (for all three)
};

} // namespace

Q_DECLARE_METATYPE(std::vector<ClockStep>)
Q_DECLARE_METATYPE(std::vector<int>)
Q_DECLARE_METATYPE(std::optional<int>)

class PauseTest : public QObject
{
    Q_OBJECT

private slots:
    void raceClockSkipsThePausedTime_data();
    void raceClockSkipsThePausedTime();
    void stepsAfterAPauseAreTheStepsWithout();
    void lapsAsThePlayerReadsThem_data();
    void lapsAsThePlayerReadsThem();
    void hintsNameWhatThePlayerHasInHand();
    void pauseScreenKeepsClearOfTheRacesTexts_data();
    void pauseScreenKeepsClearOfTheRacesTexts();
};

void PauseTest::raceClockSkipsThePausedTime_data()
{
    using S = ClockStep;
    QTest::addColumn<std::vector<ClockStep>>("steps");
    QTest::newRow("never paused: the other clock itself")
        << std::vector<S>{{S::Read, 0, 0}, {S::Read, 5 * second, 5 * second}};
    QTest::newRow("paused: it stands still")
        << std::vector<S>{{S::Read, 2 * second, 2 * second}, {S::Pause, 2 * second, 2 * second},
                          {S::Read, 4 * second, 2 * second}, {S::Read, 60 * second, 2 * second}};
    // The pause from 2 s to 5 s is taken off every later reading: 6 - 3 = 3.
    QTest::newRow("going on: on from where it stood")
        << std::vector<S>{{S::Pause, 2 * second, 2 * second}, {S::GoOn, 5 * second, 2 * second},
                          {S::Read, 6 * second, 3 * second}};
    // Pauses of 3 s and 4 s make 7 s in all, so 11 s on the other clock reads as 4.
    QTest::newRow("two pauses add up")
        << std::vector<S>{{S::Pause, 1 * second, 1 * second}, {S::GoOn, 4 * second, 1 * second},
                          {S::Pause, 6 * second, 3 * second}, {S::GoOn, 10 * second, 3 * second},
                          {S::Read, 11 * second, 4 * second}};
    // The pause counts from its first call: 1 s to 4 s is 3 s, and 5 - 3 = 2. If the second call
    // moved the start to 3 s, the last reading would be 4.
    QTest::newRow("a second pause while paused changes nothing")
        << std::vector<S>{{S::Pause, 1 * second, 1 * second}, {S::Pause, 3 * second, 1 * second},
                          {S::GoOn, 4 * second, 1 * second}, {S::Read, 5 * second, 2 * second}};
    QTest::newRow("going on unpaused changes nothing")
        << std::vector<S>{{S::GoOn, 3 * second, 3 * second}, {S::Read, 4 * second, 4 * second}};
    QTest::newRow("a nanosecond's pause costs a nanosecond")
        << std::vector<S>{{S::Pause, 7, 7}, {S::GoOn, 8, 7}, {S::Read, 9, 8}};
    // Going on at 4 s after a pause at 5 s would make a paused time of -1 s. It counts as none;
    // taken off as it is, it would make the last reading 7 s and put the race's clock ahead of the
    // other.
    QTest::newRow("another clock read back before the pause adds no paused time")
        << std::vector<S>{{S::Pause, 5 * second, 5 * second}, {S::GoOn, 4 * second, 4 * second},
                          {S::Read, 6 * second, 6 * second}};
}

void PauseTest::raceClockSkipsThePausedTime()
{
    QFETCH(std::vector<ClockStep>, steps);
    PauseClock clock;
    for (const ClockStep &step : steps) {
        if (step.kind == ClockStep::Pause)
            clock.pause(step.at);
        else if (step.kind == ClockStep::GoOn)
            clock.goOn(step.at);
        // Read after the call at the same moment, so each row also checks that pausing and going
        // on do not make the clock jump.
        QCOMPARE(clock.read(step.at), step.expected);
    }
}

// Ticks every sixtieth (rounded up, as the timer wakes) for 10 s of racing with a 3 s pause
// after the first 4, on the race's clock, take the same steps at the same times as 10 s
// without one: no stall to catch up after the pause, none of the world's time dropped.
void PauseTest::stepsAfterAPauseAreTheStepsWithout()
{
    // Runs the ticks with a pause of pauseTicks beginning at pauseAtTick, and returns the time of
    // each step taken and the world's time the pacer dropped.
    auto steps = [](int pauseAtTick, int pauseTicks) {
        PauseClock clock;
        StepPacer pacer;
        pacer.start(0);
        std::vector<qint64> times;
        // The paused ticks are added to the end, so both runs have the same 10 s of racing time.
        for (qint64 k = 0; k <= 600 + pauseTicks; ++k) {
            // Adding 59 before dividing by 60 rounds up: tick 1 falls at 16666667 ns, not
            // 16666666, so that a tick never comes before its sixtieth of a second.
            const qint64 now = (k * second + 59) / 60;
            if (pauseTicks > 0 && k == pauseAtTick)
                clock.pause(now);
            // Comes before the check for a pause, so this tick already steps. It reads the moment
            // of the pause, and so takes the step that the tick which paused left out.
            if (k == pauseAtTick + pauseTicks)
                clock.goOn(now);
            if (clock.isPaused())
                continue;
            // A loop, because more than one step can be due at a tick; the pacer is asked until it
            // has none left.
            while (pacer.stepDue(clock.read(now)))
                times.push_back(pacer.lastStepTime());
        }
        return std::make_pair(times, pacer.droppedNanoseconds());
    };
    const auto without = steps(0, 0);
    // Tick 240 is exactly 4 s and tick 420 exactly 7 s, so the pause is a whole 3 s and the
    // rounding of later ticks is the same as without it. This is what lets the step times be
    // compared for equality.
    const auto with = steps(240, 180);
    QCOMPARE(int(without.first.size()), 600);
    QCOMPARE(with.first, without.first);
    QCOMPARE(with.second, qint64(0));
}

void PauseTest::lapsAsThePlayerReadsThem_data()
{
    QTest::addColumn<std::vector<int>>("laps");
    QTest::addColumn<std::optional<int>>("record");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("line");

    // An empty optional means no record, and then neither the heading nor the line has the bracket
    // with it.
    QTest::newRow("no lap yet, no record") << std::vector<int>{} << std::optional<int>()
                                           << QStringList{"Laps", "No lap completed yet"}
                                           << "Last race: no lap completed";
    QTest::newRow("one lap under a record")
        << std::vector<int>{31204} << std::optional<int>(27501)
        << QStringList{"Laps (record 27.501)", "lap 1  31.204  best"} << "Last race: 1 lap, best 31.204 (record 27.501)";
    // Laps are in milliseconds and written in seconds without trailing zeros: 29010 becomes 29.01.
    QTest::newRow("three laps, the second the best")
        << std::vector<int>{31204, 28933, 29010} << std::optional<int>(27501)
        << QStringList{"Laps (record 27.501)", "lap 1  31.204", "lap 2  28.933  best", "lap 3  29.01"}
        << "Last race: 3 laps, best 28.933 (record 27.501)";
    // A later lap must be faster, not just as fast, to take over as the best.
    QTest::newRow("two as fast: the first is the best")
        << std::vector<int>{30000, 30000} << std::optional<int>()
        << QStringList{"Laps", "lap 1  30  best", "lap 2  30"} << "Last race: 2 laps, best 30";
    // The laps keep their own numbers, 3 to 12. The best, lap 1 with 25000, is not among them, so
    // no line of the list is marked "best"; the line for the last race looks at all twelve.
    QTest::newRow("twelve laps: the last ten, the best among the first two still said")
        << std::vector<int>{25000, 40000, 41000, 42000, 43000, 44000, 45000, 46000, 47000, 48000, 49000, 50500}
        << std::optional<int>(25000)
        << QStringList{"Laps (record 25)", "lap 3  41", "lap 4  42", "lap 5  43", "lap 6  44", "lap 7  45",
                       "lap 8  46", "lap 9  47", "lap 10  48", "lap 11  49", "lap 12  50.5"}
        << "Last race: 12 laps, best 25 (record 25)";
}

void PauseTest::lapsAsThePlayerReadsThem()
{
    QFETCH(std::vector<int>, laps);
    QFETCH(std::optional<int>, record);
    QFETCH(QStringList, list);
    QFETCH(QString, line);
    RaceLaps race;
    for (int lap : laps)
        race.add(lap);
    QCOMPARE(lapListLines(race, record), list);
    QCOMPARE(lastRaceText(race, record), line);
}

// The first argument adds the controller's hint and the second the touch one. The keys' hint is
// there in all four cases and comes first, and the controller's comes before the touch one.
void PauseTest::hintsNameWhatThePlayerHasInHand()
{
    const QString keys = QStringLiteral("Space: go on   Escape: leave");
    const QString pad = QStringLiteral("Start: go on   B: leave");
    const QString touch = QStringLiteral("Touch here: go on   Close: leave");
    QCOMPARE(pauseHints(false, false), QStringList{keys});
    QCOMPARE(pauseHints(true, false), (QStringList{keys, pad}));
    QCOMPARE(pauseHints(false, true), (QStringList{keys, touch}));
    QCOMPARE(pauseHints(true, true), (QStringList{keys, pad, touch}));
}

void PauseTest::pauseScreenKeepsClearOfTheRacesTexts_data()
{
    QTest::addColumn<QSizeF>("view");
    QTest::newRow("the handset") << QSizeF(800, 480);
    QTest::newRow("16:9 as 864 x 486") << QSizeF(864, 486);
    QTest::newRow("a phone's 1440 x 720 as 960 x 480") << QSizeF(960, 480);
    QTest::newRow("640 x 360, smaller than the handset") << QSizeF(640, 360);
    QTest::newRow("a phone held upright") << QSizeF(720, 1440);
}

// Room for the title, three hints and the laps in two columns of five; clear of the top and
// bottom texts, the map and the pause button that made it.
void PauseTest::pauseScreenKeepsClearOfTheRacesTexts()
{
    QFETCH(QSizeF, view);
    const QRectF panel = pausePanel(view);
    QVERIFY(QRectF(QPointF(0, 0), view).contains(panel));
    // The least size is the same for every view, so it is hardest to keep on the smallest, 640 x
    // 360.
    QVERIFY2(panel.width() >= 300 && panel.height() >= 200, qPrintable(QString("%1 x %2").arg(panel.width()).arg(panel.height())));
    QVERIFY(panel.top() > frameRateTextPlace.y() + 4);
    // The bottom edge must stay above the lap label by more than the height of its text.
    QVERIFY(panel.bottom() < labelPlace(lapTextPlace(int(view.height()))).y() - raceLabelPixelSize);
    QVERIFY(!panel.intersects(QRectF(trackMapBox(view.toSize()))));
    // Rectangles that only share an edge do not intersect, so the panel may touch the map or the
    // button but not cover any of it.
    QVERIFY(!panel.intersects(touchLayout(view, true).pause));
    // In the middle of the handset's screen.
    if (view == QSizeF(800, 480))
        QCOMPARE(panel.center().x(), 400.0);
}

QTEST_GUILESS_MAIN(PauseTest)
#include "test_pause.moc"
