// How a game controller walks the menu screens, without a display or a controller: where the
// stick points, each press once and a held arrow repeating as a key does, what was held
// before the menus read counting only once let go, and how far a slider moves. The walk
// through real screens from SDL's virtual controller is in test_padmenus.
#include "controls/padnavigation.h"

#include <QtTest>

#include <limits>
#include <optional>

namespace {

// One read of the controllers: when, what each holds, and the steps it must give.
struct Read
{
    // Counted from the start of the row's run and turned into nanoseconds with msNs before
    // padSteps sees it.
    int ms = 0;
    // One entry for each controller plugged in, so an empty list means that none is there.
    std::vector<PadMenuInputs> pads;
    QString steps;         // "Down0 Press0": each step's move and repeat
    bool restart = false;  // the menus paused just before this read
};

// A controller holding the named D-pad arrows and buttons: "u", "d", "l", "r", "a" (south),
// "b" (east), and its stick at (x, y).
PadMenuInputs pad(const char *held, int x = 0, int y = 0)
{
    PadMenuInputs inputs;
    // Only the presence of a letter counts, not its order; "" leaves every arrow and button let
    // go.
    const QByteArray keys(held);
    inputs.up = keys.contains('u');
    inputs.down = keys.contains('d');
    inputs.left = keys.contains('l');
    inputs.right = keys.contains('r');
    inputs.south = keys.contains('a');
    inputs.east = keys.contains('b');
    inputs.leftX = x;
    inputs.leftY = y;
    return inputs;
}

Read at(int ms, std::vector<PadMenuInputs> pads, const char *steps)
{
    return Read{ms, std::move(pads), QString::fromLatin1(steps), false};
}

// The same read as at() gives, but with restart set, so readsGiveSteps calls restartPadNavigation
// before it passes the read to padSteps.
Read afterPause(int ms, std::vector<PadMenuInputs> pads, const char *steps)
{
    return Read{ms, std::move(pads), QString::fromLatin1(steps), true};
}

// The move's value is the index into the names, so they must stand in the order of PadMove,
// counted from 0. A move added there needs its name here, or the lookup runs past the array.
QString moveName(PadMove move)
{
    const char *names[] = {"Up", "Down", "Left", "Right", "Press", "Back"};
    return QString::fromLatin1(names[int(move)]);
}

// Joins the steps with single spaces, as the rows write them: Up and Down both at repeat 0 become
// "Up0 Down0". No steps give an empty string, which equals a row's "".
QString text(const std::vector<PadStep> &steps)
{
    QStringList words;
    for (const PadStep &step : steps)
        words << moveName(step.move) + QString::number(step.repeat);
    return words.join(QLatin1Char(' '));
}

// A long long so that the product with an int of milliseconds is 64 bits wide: 3000 ms is
// 3,000,000,000 ns, more than a 32-bit int holds.
const long long msNs = 1000000;

} // namespace

Q_DECLARE_METATYPE(std::vector<Read>)
Q_DECLARE_METATYPE(std::optional<PadMove>)

class PadNavigationTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this first and skips the other tests if it fails, so they run only where DISPLAY
    // is unset or empty.
    void initTestCase() { QVERIFY(qEnvironmentVariableIsEmpty("DISPLAY")); }
    void whereTheStickPoints_data();
    void whereTheStickPoints();
    void readsGiveSteps_data();
    void readsGiveSteps();
    void sliderStepGrowsWhileHeld_data();
    void sliderStepGrowsWhileHeld();
    void aHeldArrowCrossesTheLongestSliderInSeconds();
};

void PadNavigationTest::whereTheStickPoints_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<std::optional<PadMove>>("before");
    QTest::addColumn<std::optional<PadMove>>("points");

    const std::optional<PadMove> nowhere;
    QTest::newRow("centred") << 0 << 0 << nowhere << nowhere;
    QTest::newRow("a resting stick's wobble") << 3000 << -2500 << nowhere << nowhere;
    QTest::newRow("just short of half way") << 0 << 16384 << nowhere << nowhere;
    QTest::newRow("just past half way down") << 0 << 16385 << nowhere << std::optional(PadMove::Down);
    QTest::newRow("full up") << 0 << -32768 << nowhere << std::optional(PadMove::Up);
    QTest::newRow("full left, the axis's lowest value") << -32768 << 0 << nowhere << std::optional(PadMove::Left);
    QTest::newRow("full right") << 32767 << 0 << nowhere << std::optional(PadMove::Right);
    QTest::newRow("diagonal, more right than up") << 30000 << -20000 << nowhere << std::optional(PadMove::Right);
    QTest::newRow("diagonal, more down than left") << -20000 << 30000 << nowhere << std::optional(PadMove::Down);
    // With both axes equally far out, up and down win over left and right.
    QTest::newRow("diagonal, even: upright") << 25000 << -25000 << nowhere << std::optional(PadMove::Up);
    QTest::newRow("back to 40 %: keeps pointing") << 0 << 13107 << std::optional(PadMove::Down)
                                                   << std::optional(PadMove::Down);
    // 30 % of 32767 is 9830.1, so 9831 still points and 9830 in the next row does not. The gap
    // between this limit and the half way needed to begin stops a stick near one limit from
    // flickering between pressed and let go.
    QTest::newRow("back to just over 30 %: keeps pointing") << 0 << 9831 << std::optional(PadMove::Down)
                                                           << std::optional(PadMove::Down);
    QTest::newRow("back to 30 %: let go") << 0 << 9830 << std::optional(PadMove::Down) << nowhere;
    QTest::newRow("40 % without pointing before: nowhere") << 0 << 13107 << nowhere << nowhere;
    // The 5000 left on the y axis is under the 30 % limit, so down is let go, and the same call
    // already gives left, with no "nowhere" between them.
    QTest::newRow("swung from down to full left") << -32767 << 5000 << std::optional(PadMove::Down)
                                                  << std::optional(PadMove::Left);
    // An arrow already pointed to is kept while its own axis is past 30 %, here 12000, even though
    // the other axis is much further out at 31000.
    QTest::newRow("rolled from right towards up, still right") << 12000 << -31000 << std::optional(PadMove::Right)
                                                               << std::optional(PadMove::Right);
}

// Half the stick's travel is a press of that arrow; a stick pointing keeps pointing until it is
// back near the centre.
void PadNavigationTest::whereTheStickPoints()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(std::optional<PadMove>, before);
    QFETCH(std::optional<PadMove>, points);
    const std::optional<PadMove> got = stickMove(x, y, before);
    QVERIFY2(got == points, qPrintable(got ? moveName(*got) : QStringLiteral("nowhere")));
}

// The runs begin with a read of nothing held, except the one about inputs held from the start:
// what the first read finds held gives no step until it is let go.
void PadNavigationTest::readsGiveSteps_data()
{
    QTest::addColumn<std::vector<Read>>("reads");

    QTest::newRow("a tap moves once, a second tap again") << std::vector<Read>{
        at(0, {pad("")}, ""), at(20, {pad("d")}, "Down0"), at(40, {pad("d")}, ""), at(60, {pad("")}, ""),
        at(80, {pad("d")}, "Down0")};
    // Pressed at 10 ms, so the first repeat is due at 410 and the next at 510 and 610; the reads
    // at 400 and 500 come 10 ms early. Letting go at 620 resets the count and the long wait: the
    // press at 630 is Right0 again and repeats at 1030.
    QTest::newRow("held: again after 400 ms, then every 100 ms") << std::vector<Read>{
        at(0, {pad("")}, ""), at(10, {pad("r")}, "Right0"), at(400, {pad("r")}, ""), at(410, {pad("r")}, "Right1"),
        at(500, {pad("r")}, ""), at(510, {pad("r")}, "Right2"), at(610, {pad("r")}, "Right3"),
        at(620, {pad("")}, ""), at(630, {pad("r")}, "Right0"), at(1000, {pad("r")}, ""),
        at(1030, {pad("r")}, "Right1")};
    // By 2000 ms many repeats are overdue since 410, yet one step comes and the count goes up by
    // one. The next is due 100 ms after that late read, at 2100, so 2010 gives nothing.
    QTest::newRow("a late read repeats once, not for every repeat it missed") << std::vector<Read>{
        at(0, {pad("")}, ""), at(10, {pad("u")}, "Up0"), at(2000, {pad("u")}, "Up1"), at(2010, {pad("u")}, ""),
        at(2100, {pad("u")}, "Up2")};
    QTest::newRow("south presses once, however long it is held") << std::vector<Read>{
        at(0, {pad("")}, ""), at(10, {pad("a")}, "Press0"), at(500, {pad("a")}, ""), at(3000, {pad("a")}, ""),
        at(3010, {pad("")}, ""), at(3020, {pad("a")}, "Press0")};
    QTest::newRow("east goes back once") << std::vector<Read>{
        at(0, {pad("")}, ""), at(10, {pad("b")}, "Back0"), at(1000, {pad("b")}, "")};
    // Nothing comes at 500 either, though an arrow pressed at 0 would have repeated by then. South
    // gives its press only after the read at 1010 has seen it let go.
    QTest::newRow("held as the menus begin to read: counts once let go") << std::vector<Read>{
        at(0, {pad("ad")}, ""), at(500, {pad("ad")}, ""), at(1000, {pad("a")}, ""), at(1010, {pad("")}, ""),
        at(1020, {pad("a")}, "Press0")};
    // South and the stick are both held over the restart and each waits for its own letting go:
    // the stick is back at 5520 and steps at 5540, south is let go at 5540 and presses at 5580.
    QTest::newRow("held through a race: the screen back under it is not pressed") << std::vector<Read>{
        at(0, {pad("")}, ""), at(10, {pad("a")}, "Press0"), afterPause(5000, {pad("a", 0, 32767)}, ""),
        at(5020, {pad("a", 0, 32767)}, ""), at(5500, {pad("a", 0, 32767)}, ""), at(5520, {pad("a")}, ""),
        at(5540, {pad("", 0, 32767)}, "Down0"), at(5560, {pad("")}, ""), at(5580, {pad("a")}, "Press0")};
    QTest::newRow("nothing held through a pause: the next press counts") << std::vector<Read>{
        at(0, {pad("")}, ""), afterPause(1000, {pad("")}, ""), at(1020, {pad("b")}, "Back0")};
    // 10000 is short of half way, and 20000 presses at 30 ms. At 12000 the stick is still past 30
    // %, so it stays held and repeats at 430; 9000 lets go, which makes the next push a new press.
    QTest::newRow("the stick: in its dead zone nothing, past half a press, held it repeats") << std::vector<Read>{
        at(0, {pad("")}, ""), at(10, {pad("", 0, 10000)}, ""), at(30, {pad("", 0, 20000)}, "Down0"),
        at(50, {pad("", 0, 12000)}, ""), at(430, {pad("", 0, 12000)}, "Down1"), at(450, {pad("", 0, 9000)}, ""),
        at(470, {pad("", 0, 20000)}, "Down0")};
    QTest::newRow("the stick swung from down to left") << std::vector<Read>{
        at(0, {pad("")}, ""), at(10, {pad("", 0, 30000)}, "Down0"), at(30, {pad("", -30000, 0)}, "Left0")};
    // An arrow is held while either the D-pad or the stick holds it. Passing from one to the other
    // is no new press and does not restart the wait, so the repeat comes at 410, 400 ms after the
    // D-pad's press.
    QTest::newRow("the D-pad and the stick down together: one press") << std::vector<Read>{
        at(0, {pad("")}, ""), at(10, {pad("d")}, "Down0"), at(30, {pad("d", 0, 30000)}, ""),
        at(50, {pad("", 0, 30000)}, ""), at(410, {pad("", 0, 30000)}, "Down1")};
    QTest::newRow("up and down at once: a step each") << std::vector<Read>{
        at(0, {pad("")}, ""), at(10, {pad("ud")}, "Up0 Down0")};
    // The controllers are read as one: south passing from the first to the second at 30 ms, and
    // back at 50, stays one unbroken press. Up comes before Press whichever controller gives it.
    QTest::newRow("two controllers: one presses, the other's stick moves") << std::vector<Read>{
        at(0, {pad(""), pad("")}, ""), at(10, {pad("a"), pad("", 0, -30000)}, "Up0 Press0"),
        at(30, {pad(""), pad("a", 0, -30000)}, ""), at(50, {pad("a"), pad("")}, "")};
    // At 30 ms the two sticks change places, but the furthest one still points right, so the arrow
    // counts as held on.
    QTest::newRow("the stick further from its centre points: a resting one does not hide it") << std::vector<Read>{
        at(0, {pad(""), pad("")}, ""), at(10, {pad("", 2000, 1000), pad("", 31000, 0)}, "Right0"),
        at(30, {pad("", 31000, 0), pad("", 2000, 1000)}, "")};
    // The empty read counts as everything let go, so the arrow found held at 50 ms is a fresh
    // press, not one left over from before.
    QTest::newRow("a controller pulled out lets go of what it held") << std::vector<Read>{
        at(0, {pad("")}, ""), at(10, {pad("d")}, "Down0"), at(30, {}, ""), at(50, {pad("d")}, "Down0")};
}

// Each row is a run of reads of the controllers at the given moments; each read gives the
// steps named, in the order Up, Down, Left, Right, Press, Back.
void PadNavigationTest::readsGiveSteps()
{
    QFETCH(std::vector<Read>, reads);
    // One state for the whole row: what is held, and when it repeats, carries over from read to
    // read, so the order of the reads matters.
    PadNavigation navigation;
    for (const Read &read : reads) {
        if (read.restart)
            restartPadNavigation(navigation);
        const QString got = text(padSteps(navigation, read.pads, read.ms * msNs));
        QVERIFY2(got == read.steps,
                 qPrintable(QStringLiteral("at %1 ms: \"%2\", not \"%3\"").arg(read.ms).arg(got, read.steps)));
    }
}

void PadNavigationTest::sliderStepGrowsWhileHeld_data()
{
    QTest::addColumn<int>("repeat");
    QTest::addColumn<int>("single");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("step");

    QTest::newRow("Mass: the press, a single step") << 0 << 1 << 1 << 5000 << 1;
    QTest::newRow("Mass: the ninth repeat") << 9 << 1 << 1 << 5000 << 1;
    QTest::newRow("Mass: the tenth repeat, ten") << 10 << 1 << 1 << 5000 << 10;
    QTest::newRow("Mass: the twentieth, a hundred") << 20 << 1 << 1 << 5000 << 100;
    // Ten times more for every ten repeats would make 1000 here, but a step is at most a tenth of
    // the range: (5000 - 1) / 10, rounded down to 499.
    QTest::newRow("Mass: the thirtieth, a tenth of its range") << 30 << 1 << 1 << 5000 << 499;
    QTest::newRow("Engine Power: the thirtieth, a thousand") << 30 << 1 << 100 << 20000 << 1000;
    QTest::newRow("Engine Power: the fortieth, a tenth of its range") << 40 << 1 << 100 << 20000 << 1990;
    // The growth has to stop at the limit: a tenfold step for every ten repeats would overflow
    // long before this count.
    QTest::newRow("Engine Power: held for ever") << 100000 << 1 << 100 << 20000 << 1990;
    // A tenth of this range of 5 rounds down to 0; the step still never falls below the single
    // step, or the slider would stand still.
    QTest::newRow("Mass Position: always one") << 50 << 1 << -1 << 4 << 1;
    QTest::newRow("Stiffness: at most four") << 10 << 1 << 0 << 40 << 4;
    QTest::newRow("a slider of single step five: the press") << 0 << 5 << 0 << 1000 << 5;
    QTest::newRow("a slider of single step five: the tenth repeat") << 10 << 5 << 0 << 1000 << 50;
    // The growth starts from the single step, 5 * 100 = 500, and is cut to a tenth of the range,
    // 100.
    QTest::newRow("a slider of single step five: the twentieth, a tenth") << 20 << 5 << 0 << 1000 << 100;
    // The range, 4294967295, does not fit an int, so the difference must be taken in a wider type.
    // Sixty repeats give 1000000, still well under a tenth of it.
    QTest::newRow("the whole range of an int") << 60 << 1 << std::numeric_limits<int>::min()
                                               << std::numeric_limits<int>::max() << 1000000;
}

void PadNavigationTest::sliderStepGrowsWhileHeld()
{
    QFETCH(int, repeat);
    QFETCH(int, single);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, step);
    QCOMPARE(padSliderStep(repeat, single, minimum, maximum), step);
}

// Right held on Engine Power from its default, read fifty times a second: it has not reached
// the end after one second, and has after six; a tap moves it by one.
void PadNavigationTest::aHeldArrowCrossesTheLongestSliderInSeconds()
{
    auto heldFor = [](int ms) {
        PadNavigation navigation;
        // Without this read of nothing held, the arrow would count as held from before the menus
        // read, and would never step.
        padSteps(navigation, {pad("")}, 0);
        long long value = 2000;
        for (int t = 20; t <= ms; t += 20) {
            for (const PadStep &step : padSteps(navigation, {pad("r")}, t * msNs))
                value = std::min<long long>(20000, value + padSliderStep(step.repeat, 1, 100, 20000));
        }
        return value;
    };
    QCOMPARE(heldFor(20), 2001LL);
    // The press at 20 ms repeats first at 420, so up to 380 there is only the one step.
    QCOMPARE(heldFor(380), 2001LL);
    // Six repeats, from 420 to 920 ms, add one each to the press: 2007.
    QVERIFY(heldFor(1000) < 20000);
    // The press and nine repeats reach 2010, ten steps of 10 give 2110, ten of 100 give 3110 and
    // ten of 1000 give 13110. Steps of 1990 then reach the end at the 43rd repeat, about 4.6 s in.
    QCOMPARE(heldFor(6000), 20000LL);
}

QTEST_GUILESS_MAIN(PadNavigationTest)
#include "test_padnavigation.moc"
