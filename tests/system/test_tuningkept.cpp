// Each track's tuning as the player last raced it, through the real screens: kept in the
// data folder once a race has started with it, shown again whenever the track is chosen, in
// this game or the next, and nothing of it read or written without records.
#include "racestart.h"

#include "records/recordstore.h"
#include "windows/stackedwindow.h"
#include "world/trackinfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The sliders' positions of the default tuning, in the screen's order below.
const QList<int> defaultPositions = {900, 2000, 200, 1, 0, 1000, 20, 2, 0, 4, 1000, 20, 2, 0, 4};

QList<QSlider *> slidersInOrder(carSettingsWidget *settings)
{
    return {settings->sMass,      settings->sEngine,     settings->sBreak,     settings->sMassPos,
            settings->sRollInf,   settings->sFrictionF,  settings->sSusStiffF, settings->sSusDampF,
            settings->sSusLengthF, settings->sSusCompF,  settings->sFrictionR, settings->sSusStiffR,
            settings->sSusDampR,  settings->sSusLengthR, settings->sSusCompR};
}

QList<int> positions(carSettingsWidget *settings)
{
    QList<int> values;
    for (QSlider *slider : slidersInOrder(settings))
        values << slider->value();
    return values;
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

carSettingsWidget *chooseTrack(mainWidget *menu, int number)
{
    QPushButton *buttons[] = {menu->lbutton1, menu->lbutton2, menu->lbutton3};
    touch(buttons[number - 1]);
    carSettingsWidget *settings = directChildren<carSettingsWidget>(menu).value(0);
    if (settings && !QTest::qWaitForWindowExposed(settings))
        return nullptr;
    return settings;
}

// Apply, the race on the screen, then its Close: the settings screen is back.
void raceAndLeave(carSettingsWidget *settings)
{
    touch(settings->applyButton);
    QPointer<QMainWindow> window = directChildren<QMainWindow>(settings).value(0);
    QVERIFY(window);
    GLWidget *view = qobject_cast<GLWidget *>(window->centralWidget());
    QVERIFY(view);
    QTRY_VERIFY_WITH_TIMEOUT(GameViewProbe::startedInFull(view), 60000);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QPushButton *close = GameViewProbe::closeButton(view);
    QTRY_VERIFY(close->isVisible());
    QTest::mouseClick(close, Qt::LeftButton);
    QTRY_VERIFY(window.isNull());
    QVERIFY(settings->isVisible());
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry of the folder with what it holds.
QMap<QString, QByteArray> folderContents(const QString &folder)
{
    QMap<QString, QByteArray> held;
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        held.insert(name, contents(folder + '/' + name));
    return held;
}

// A tuning as a player writes it by hand, or a game before this one kept it.
QByteArray handWrittenTuning(int track, const QByteArray &engine, const QByteArray &mass)
{
    return "tarvola tuning 1\ntrack " + QByteArray::number(track) + "\nchassisMass " + mass + "\nenginePower " + engine
         + "\nbrakePower 200\nwheelRadius 0.5\nfrictionFront 1000\nfrictionRear 1000\n"
           "suspensionStiffnessRear 20\nsuspensionDampingRear 2.3\nsuspensionCompressionRear 4.4\n"
           "suspensionStiffnessFront 20\nsuspensionDampingFront 2.7\nsuspensionCompressionFront 4.4\n"
           "rollInfluence 0.2\nsuspensionRestLengthFront 0.4\nsuspensionRestLengthRear 0.4\nmassPosition 1\n";
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TuningKeptTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void anAppliedTuningIsTheTracksInThisGameAndTheNext();
    void aKeptTuningPastASlidersEndStandsAtTheEnd();
    void withoutRecordsNothingIsReadOrWritten();
    void aRefusedRaceKeepsNothing();

private:
    QTemporaryDir dataHome;
    QString folder;
    QPointer<mainWidget> menu;
};

void TuningKeptTest::initTestCase()
{
    QVERIFY(dataHome.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    folder = dataHome.path() + "/tarvola";
    QCOMPARE(playerRecordsFolder(), folder);
}

void TuningKeptTest::init()
{
    setRecordsKept(true);
    menu = new mainWidget(nullptr);
    showStackedWindow(menu);
    QVERIFY(QTest::qWaitForWindowExposed(menu));
}

void TuningKeptTest::cleanup()
{
    delete menu.data();
    settle();
    setRecordsKept(true);
}

void TuningKeptTest::anAppliedTuningIsTheTracksInThisGameAndTheNext()
{
    carSettingsWidget *settings = chooseTrack(menu, 2);
    QVERIFY(settings);
    QCOMPARE(positions(settings), defaultPositions);
    settings->sEngine->setValue(3500);
    settings->sSusStiffR->setValue(35);
    QList<int> tuned = defaultPositions;
    tuned[1] = 3500;
    tuned[11] = 35;
    raceAndLeave(settings);
    if (QTest::currentTestFailed())
        return;
    const QByteArray kept = contents(folder + "/track2.tuning");
    QVERIFY2(kept.startsWith("tarvola tuning 1\ntrack 2\n") && kept.contains("\nenginePower 3500\n")
                 && kept.contains("\nsuspensionStiffnessRear 35\n"),
             kept.constData());
    backToMenu(menu, settings);

    settings = chooseTrack(menu, 2);
    QVERIFY(settings);
    QCOMPARE(positions(settings), tuned);
    backToMenu(menu, settings);
    settings = chooseTrack(menu, 1);
    QVERIFY(settings);
    QCOMPARE(positions(settings), defaultPositions);
    backToMenu(menu, settings);

    // A new game finds it in the folder.
    delete menu.data();
    settle();
    menu = new mainWidget(nullptr);
    showStackedWindow(menu);
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    settings = chooseTrack(menu, 2);
    QVERIFY(settings);
    QCOMPARE(positions(settings), tuned);

    // Defaults shows the defaults; the kept tuning stays until a race starts with them.
    touch(settings->defaultsButton);
    QCOMPARE(positions(settings), defaultPositions);
    backToMenu(menu, settings);
    settings = chooseTrack(menu, 2);
    QVERIFY(settings);
    QCOMPARE(positions(settings), tuned);
    touch(settings->defaultsButton);
    raceAndLeave(settings);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(contents(folder + "/track2.tuning").contains("\nenginePower 2000\n"));
    backToMenu(menu, settings);
    settings = chooseTrack(menu, 2);
    QVERIFY(settings);
    QCOMPARE(positions(settings), defaultPositions);
}

// A hand-edited value past a slider's end shows at that end, a fraction at its whole part,
// and the race after Apply is raced, and kept, with what the sliders show.
void TuningKeptTest::aKeptTuningPastASlidersEndStandsAtTheEnd()
{
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(folder + "/track3.tuning", handWrittenTuning(3, "4200", "99999")));
    carSettingsWidget *settings = chooseTrack(menu, 3);
    QVERIFY(settings);
    QList<int> expected = defaultPositions;
    expected[0] = settings->sMass->maximum();
    expected[1] = 4200;
    QCOMPARE(positions(settings), expected);
    QVERIFY(settings->sMass->maximum() < 99999);
    raceAndLeave(settings);
    if (QTest::currentTestFailed())
        return;
    const QByteArray kept = contents(folder + "/track3.tuning");
    QVERIFY2(kept.contains("\nchassisMass " + QByteArray::number(settings->sMass->maximum()) + "\n")
                 && kept.contains("\nsuspensionDampingFront 2\n"),
             kept.constData());
}

void TuningKeptTest::withoutRecordsNothingIsReadOrWritten()
{
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(folder + "/track2.tuning", handWrittenTuning(2, "4800", "1200")));
    const QMap<QString, QByteArray> before = folderContents(folder);
    setRecordsKept(false);

    carSettingsWidget *settings = chooseTrack(menu, 2);
    QVERIFY(settings);
    QCOMPARE(positions(settings), defaultPositions);
    settings->sEngine->setValue(3000);
    raceAndLeave(settings);
    if (QTest::currentTestFailed())
        return;
    backToMenu(menu, settings);
    settings = chooseTrack(menu, 2);
    QVERIFY(settings);
    QCOMPARE(positions(settings), defaultPositions);
    QCOMPARE(folderContents(folder), before);
}

// A race refused (here its track's mesh does not load) keeps nothing of the tuning it was
// given, however often Apply is pressed.
void TuningKeptTest::aRefusedRaceKeepsNothing()
{
    carSettingsWidget *settings = openSettings(menu);
    QVERIFY(settings);
    settings->sBreak->setValue(450);
    const QString objPath = QStringLiteral(":/textures/kentta4.obj");
    settings->trackInfo->objPath = objPath;
    QString message;
    refusedTwiceThenBackToMenu(menu, settings, objPath, &message);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!QFile::exists(folder + "/track1.tuning"));
    QVERIFY(!QFile::exists(folder + "/track1.tuning.new"));
    settings = chooseTrack(menu, 1);
    QVERIFY(settings);
    QCOMPARE(positions(settings), defaultPositions);
}

QTEST_MAIN(TuningKeptTest)
#include "test_tuningkept.moc"
