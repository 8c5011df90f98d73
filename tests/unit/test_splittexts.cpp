// The split at a gate without a display: its text and ink for the lap against the record, and
// when one is shown at all.
#include "overlay/splittexts.h"

#include <QtTest>

// Both tests are table-driven: each row of a _data slot runs its test once with that row's values.
// The first gives splitText and splitInk the lap's time less the record's, the second asks splitAt
// what is shown at a chosen moment.
class SplitTextsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(qEnvironmentVariableIsEmpty("DISPLAY")); }
    void splitTexts_data();
    void splitTexts();
    void splitsShown_data();
    void splitsShown();
};

void SplitTextsTest::splitTexts_data()
{
    QTest::addColumn<int>("lapMs");     // the lap's time at the gate
    QTest::addColumn<int>("recordMs");  // the record lap's there
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ahead");
    // The expected text has U+2212, the real minus sign; an ASCII hyphen in its place would not
    // compare equal.
    const QString minus(QChar(0x2212));
    QTest::newRow("ahead") << 9458 << 9870 << minus + "0.412" << true;
    QTest::newRow("behind") << 10282 << 9870 << "+0.412" << false;
    QTest::newRow("level: a tie beats nothing") << 9870 << 9870 << "+0.000" << false;
    QTest::newRow("a millisecond ahead") << 9869 << 9870 << minus + "0.001" << true;
    QTest::newRow("more than 10 s behind") << 22215 << 9870 << "+12.345" << false;
    QTest::newRow("more than 10 s ahead") << 30000 << 112345 << minus + "82.345" << true;
}

void SplitTextsTest::splitTexts()
{
    QFETCH(int, lapMs);
    QFETCH(int, recordMs);
    QFETCH(QString, text);
    QFETCH(bool, ahead);
    QCOMPARE(splitText(lapMs - recordMs), text);
    QCOMPARE(splitInk(lapMs - recordMs), ahead ? splitAheadInk : splitBehindInk);
}

// Lets the rows carry a vector through QVariant; it has to stand at global scope, ahead of its
// first use in a column.
Q_DECLARE_METATYPE(std::vector<int>)

void SplitTextsTest::splitsShown_data()
{
    // Gate 1 of three passed at 10.3 s into the lap, 20 s into the race.
    QTest::addColumn<bool>("passed");
    QTest::addColumn<std::vector<int>>("record");
    QTest::addColumn<double>("secondsAfter");
    QTest::addColumn<int>("split");  // -1: none shown
    // The gate's index counts from 0, so gate 1 is held against 9870 and the split is 10300 - 9870
    // = 430.
    const std::vector<int> record{4000, 9870, 15000};
    QTest::newRow("just after the gate") << true << record << 0.0 << 430;
    QTest::newRow("still, 2.9 s after") << true << record << 2.999 << 430;
    QTest::newRow("gone 3 s after") << true << record << 3.0 << -1;
    QTest::newRow("no gate passed yet") << false << record << 0.5 << -1;
    QTest::newRow("no record, or one kept before gates were") << true << std::vector<int>{} << 0.5 << -1;
    // Index 1 exists in this record too, but two times against three gates must still give no
    // split.
    QTest::newRow("a record of other gates") << true << std::vector<int>{4000, 9870} << 0.5 << -1;
}

void SplitTextsTest::splitsShown()
{
    QFETCH(bool, passed);
    QFETCH(std::vector<int>, record);
    QFETCH(double, secondsAfter);
    QFETCH(int, split);
    // Nanoseconds; the cast comes first because 20 * 1000000000 does not fit a 32-bit int.
    const qint64 at = qint64(20) * 1000000000;
    const std::optional<GatePassing> gate = passed ? std::optional<GatePassing>(GatePassing{1, 10300, at}) : std::nullopt;
    const std::optional<int> shown = splitAt(gate, record, 3, at + qint64(secondsAfter * 1e9));
    // A negative number in the row stands for nothing shown, which works because no row here
    // expects a split of a lap that is ahead.
    QCOMPARE(shown, split < 0 ? std::nullopt : std::optional<int>(split));
}

QTEST_GUILESS_MAIN(SplitTextsTest)
#include "test_splittexts.moc"
