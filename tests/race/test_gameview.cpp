// The game view's shell: keys, the Close button, the projection from its size and its life cycle.
#include "gamewindow.h"

#include "gfx/projection.h"

#include <QMainWindow>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// One key event in a row of the key test. The data function lists events in the order they happen
// and keysSetTheHeldControls replays them on a fresh game, so the row's three flags describe the
// state after the last event, not after each one.
struct KeyStep
{
    bool press;
    int key;
    // Kept apart from the key code because letters are told apart by their text: Key_W with "w"
    // sets forward, while Key_W with "W" or "ww" leaves it false.
    const char *text;
    bool autoRepeat;
};

} // namespace

// QtTest carries row data in QVariants, so the vector needs a metatype before addColumn and QFETCH
// use it. The macro specializes a Qt template and has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QVector<KeyStep>)

class GameViewTest : public QObject
{
    Q_OBJECT

private slots:
    void keysSetTheHeldControls_data();
    void keysSetTheHeldControls();
    void resetKeyClearsTheGates();
    void touchTogglesCloseAndCloseEndsTheGame();
    void resizeSetsTheProjectionFromTheViewsSize();
    void firstShowStartsTheTickAndTheLapClock();
    void firstShowBuildsTheProgramWithoutAWord();
    void rateTimerRunsOnlyWithAudio();
    void viewDestroyedBeforeItsGLStartHasNothingToRelease();
};

void GameViewTest::keysSetTheHeldControls_data()
{
    QTest::addColumn<QVector<KeyStep>>("steps");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<bool>("brake");
    QTest::addColumn<bool>("back");

    const KeyStep wDown{true, Qt::Key_W, "w", false};
    const KeyStep wUp{false, Qt::Key_W, "w", false};
    const KeyStep pDown{true, Qt::Key_P, "p", false};
    const KeyStep pUp{false, Qt::Key_P, "p", false};

    QTest::newRow("nothing") << QVector<KeyStep>{} << false << false << false;
    QTest::newRow("w held") << QVector<KeyStep>{wDown} << true << false << false;
    QTest::newRow("w pressed and released") << QVector<KeyStep>{wDown, wUp} << false << false << false;
    QTest::newRow("p held") << QVector<KeyStep>{pDown} << false << true << false;
    QTest::newRow("p pressed and released") << QVector<KeyStep>{pDown, pUp} << false << false << false;
    QTest::newRow("w and p together") << QVector<KeyStep>{wDown, pDown} << true << true << false;
    // A held key can arrive as release and press pairs marked as repeats. The next row shows that
    // a repeated press is ignored, so if the repeated release were taken here, forward would end
    // false instead of true.
    QTest::newRow("auto-repeat release keeps w held")
        << QVector<KeyStep>{wDown, {false, Qt::Key_W, "w", true}, {true, Qt::Key_W, "w", true}} << true << false << false;
    QTest::newRow("auto-repeat press does not start w")
        << QVector<KeyStep>{{true, Qt::Key_W, "w", true}} << false << false << false;
    QTest::newRow("upper-case W does nothing") << QVector<KeyStep>{{true, Qt::Key_W, "W", false}} << false << false << false;
    QTest::newRow("upper-case P does nothing") << QVector<KeyStep>{{true, Qt::Key_P, "P", false}} << false << false << false;
    // A release is matched by its text just as a press is: "w" down and then "W" up leaves forward
    // true.
    QTest::newRow("release of W keeps w held") << QVector<KeyStep>{wDown, {false, Qt::Key_W, "W", false}} << true << false << false;
    QTest::newRow("other keys do nothing")
        << QVector<KeyStep>{{true, Qt::Key_A, "a", false}, {true, Qt::Key_Space, " ", false},
                            {true, Qt::Key_W, "ww", false}, {true, Qt::Key_S, "S", false},
                            {true, Qt::Key_PageUp, "", false}}
        << false << false << false;
    // The desktop's keys beside the handset's: Up as "w", Down or "s" for braking and reverse.
    const KeyStep upDown{true, Qt::Key_Up, "", false};
    const KeyStep downDown{true, Qt::Key_Down, "", false};
    QTest::newRow("Up held") << QVector<KeyStep>{upDown} << true << false << false;
    QTest::newRow("Up pressed and released")
        << QVector<KeyStep>{upDown, {false, Qt::Key_Up, "", false}} << false << false << false;
    // Down sets only the back flag. The brake flag stays false, since in these rows p alone sets
    // it.
    QTest::newRow("Down held") << QVector<KeyStep>{downDown} << false << false << true;
    QTest::newRow("Down pressed and released")
        << QVector<KeyStep>{downDown, {false, Qt::Key_Down, "", false}} << false << false << false;
    QTest::newRow("s held") << QVector<KeyStep>{{true, Qt::Key_S, "s", false}} << false << false << true;
    QTest::newRow("auto-repeat release keeps Down held")
        << QVector<KeyStep>{downDown, {false, Qt::Key_Down, "", true}, {true, Qt::Key_Down, "", true}} << false << false << true;
    QTest::newRow("r while w is held keeps w held") << QVector<KeyStep>{wDown, {true, Qt::Key_R, "r", false}} << true << false << false;
}

// The view takes its keys from the moment it exists, without a click or a focus change.
void GameViewTest::keysSetTheHeldControls()
{
    // The fetched names and types must match the columns declared in the data function, or QtTest
    // stops the test.
    QFETCH(QVector<KeyStep>, steps);
    QFETCH(bool, forward);
    QFETCH(bool, brake);
    QFETCH(bool, back);

    GameWindow game;
    QVERIFY(QTest::qWaitForWindowExposed(game.window));
    for (const KeyStep &step : steps)
        game.key(step.press ? QEvent::KeyPress : QEvent::KeyRelease, step.key, QString::fromLatin1(step.text), step.autoRepeat);
    QCOMPARE(GameViewProbe::forwardHeld(game.view), forward);
    QCOMPARE(GameViewProbe::brakeHeld(game.view), brake);
    QCOMPARE(GameViewProbe::backHeld(game.view), back);
}

void GameViewTest::resetKeyClearsTheGates()
{
    GameWindow game;
    QVERIFY(game.waitUntilRunning());
    GameViewProbe::passGates(game.view);
    game.key(QEvent::KeyPress, Qt::Key_R, QStringLiteral("R"), false);
    // This check does two jobs: the upper-case R left the gates alone, and there really were
    // visited gates for the lower-case r to clear.
    QVERIFY(GameViewProbe::lapGatesVisited(game.view));
    game.key(QEvent::KeyPress, Qt::Key_R, QStringLiteral("r"), false);
    QVERIFY(!GameViewProbe::lapGatesVisited(game.view));
}

void GameViewTest::touchTogglesCloseAndCloseEndsTheGame()
{
    GameWindow game;
    QVERIFY(game.waitUntilRunning());
    QPushButton *close = GameViewProbe::closeButton(game.view);
    QCOMPARE(close->text(), QStringLiteral("Close"));
    QVERIFY(!close->isVisible());

    // The click goes to the native window, so the point in the view is first mapped to window
    // coordinates.
    QTest::mouseClick(game.handle(), Qt::LeftButton, Qt::NoModifier, game.inWindow(game.view, QPoint(20, 20)));
    QVERIFY(GameViewProbe::closeShown(game.view));
    // The shown flag is checked straight after the click, but the button's own visibility is
    // polled, as it may follow only once events are processed. Hiding is checked at once further
    // down.
    QTRY_VERIFY(close->isVisible());

    QTest::mouseClick(game.handle(), Qt::LeftButton, Qt::NoModifier, game.inWindow(game.view, QPoint(20, 20)));
    QVERIFY(!GameViewProbe::closeShown(game.view));
    QVERIFY(!close->isVisible());

    QTest::mouseClick(game.handle(), Qt::LeftButton, Qt::NoModifier, game.inWindow(game.view, QPoint(700, 460)));
    QTRY_VERIFY(close->isVisible());
    // The spy must exist before the click to count it, and the count is read before waiting for
    // the window to go, while the button is still needed.
    QSignalSpy clicked(close, &QPushButton::clicked);
    QTest::mouseClick(game.handle(), Qt::LeftButton, Qt::NoModifier, game.inWindow(close, close->rect().center()));
    QCOMPARE(clicked.count(), 1);
    QTRY_VERIFY(game.window.isNull());
}

void GameViewTest::resizeSetsTheProjectionFromTheViewsSize()
{
    GameWindow game;
    QVERIFY(game.waitUntilRunning());
    float expected[16];
    perspectiveProjection(expected, game.view->width(), game.view->height());
    // An empty view would make the comparison below meaningless, so both sides must be positive.
    QVERIFY(game.view->width() > 0 && game.view->height() > 0);
    for (int i = 0; i < 16; ++i)
        QCOMPARE(GameViewProbe::projection(game.view)[i], expected[i]);
}

void GameViewTest::firstShowStartsTheTickAndTheLapClock()
{
    GameWindow game;
    // No events have been processed since the game was built, so this is the state before the
    // first show has any effect.
    QVERIFY(!GameViewProbe::tickTimer(game.view)->isActive());
    QVERIFY(!GameViewProbe::lapClockRunning(game.view));
    QCOMPARE(GameViewProbe::camera(game.view), (QVector<float>{0.0f, 100.0f, 0.0f}));

    // The interval the first tick was started with, read as it fires: the tick then paces
    // the next ones itself, soon or late as the machine draws.
    struct FirstTimeout : QObject
    {
        // Minus one means no timeout seen yet. Only a negative value is overwritten, so later
        // ticks with other intervals cannot replace the first.
        int interval = -1;
        bool eventFilter(QObject *timer, QEvent *event) override
        {
            if (event->type() == QEvent::Timer && interval < 0)
                interval = static_cast<QTimer *>(timer)->interval();
            // Returning false passes the event on to the timer. Returning true would swallow it,
            // and the tick would never fire.
            return false;
        }
    } first;
    // Installed before any waiting runs the event loop, so that the first timeout cannot slip
    // past. The cast in the filter relies on this timer being the only object watched.
    GameViewProbe::tickTimer(game.view)->installEventFilter(&first);
    // Started before the wait, so it begins no later than the race's clock and a full 3 s count
    // always reads as at least 3000 ms here.
    QElapsedTimer shown;
    shown.start();
    QVERIFY(game.waitUntilRunning());
    QTRY_VERIFY(first.interval >= 0);
    QCOMPARE(first.interval, 0);
    // The lap clock waits for the count: it starts at go, 3 s after the race's clock did.
    QVERIFY(!GameViewProbe::lapClockRunning(game.view));
    QCOMPARE(GameViewProbe::lapElapsedMs(game.view), 0);
    QVERIFY(game.waitUntilGo());
    QVERIFY2(shown.elapsed() >= 3000, qPrintable(QString::number(shown.elapsed())));
}

namespace {
// Held outside the test because a Qt message handler is a plain function with no way to receive a
// context.
QStringList debugMessages;
void collectDebugMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // Other message types are neither recorded nor passed to the previous handler while this one
    // is installed.
    if (type == QtDebugMsg)
        debugMessages << text;
}
} // namespace

void GameViewTest::firstShowBuildsTheProgramWithoutAWord()
{
    debugMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectDebugMessage);
    GameWindow game;
    const bool running = game.waitUntilRunning();
    // Restored before the first check, because a failing QVERIFY returns from the test at once and
    // would leave the collector installed for the tests after it.
    qInstallMessageHandler(previous);
    QVERIFY(running);
    QCOMPARE(debugMessages, QStringList());
    // Frames wait for the display's refresh where the driver can make them.
    QCOMPARE(game.view->format().swapInterval(), 1);

    // The queries below need a current context, and outside the view's own painting nothing
    // guarantees that it is this view's.
    game.view->makeCurrent();
    QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
    const GLuint program = GameViewProbe::program(game.view);
    GLint linked = GL_FALSE;
    gl->glGetProgramiv(program, GL_LINK_STATUS, &linked);
    QCOMPARE(linked, GL_TRUE);
    // The order is part of the check: matrix, projection, scale.
    const QVector<GLint> locations = GameViewProbe::uniformLocations(game.view);
    QCOMPARE(locations, (QVector<GLint>{gl->glGetUniformLocation(program, "matrix"),
                                        gl->glGetUniformLocation(program, "projection"),
                                        gl->glGetUniformLocation(program, "scale")}));
    // OpenGL answers -1 for a uniform the program lacks, and two such answers would compare equal
    // above.
    for (GLint location : locations)
        QVERIFY(location >= 0);
}

void GameViewTest::rateTimerRunsOnlyWithAudio()
{
    GameWindow silent(false);
    QVERIFY(!GameViewProbe::rateTimer(silent.view)->isActive());

    GameWindow loud(true);
    // Checked without waiting for the game to run: unlike the tick timer, this one is already
    // active once the window is built.
    QVERIFY(GameViewProbe::rateTimer(loud.view)->isActive());
    QCOMPARE(GameViewProbe::rateTimer(loud.view)->interval(), 2000);
}

void GameViewTest::viewDestroyedBeforeItsGLStartHasNothingToRelease()
{
    // Settings and track are declared before the view and stay owned by the test, so both outlive
    // the view that is given pointers to them.
    CarSettings settings;
    std::unique_ptr<TrackInfo> track(createTrackInfo(2));
    QPointer<GLWidget> view = new GLWidget(&settings, track.get(), true, nullptr);
    QVERIFY(!GameViewProbe::hasWorld(view));
    QVERIFY(!GameViewProbe::tickTimer(view)->isActive());
    // The view was never shown, so its destructor runs without a world having been built. The
    // QPointer turns null by itself.
    delete view.data();
    QVERIFY(view.isNull());
    // No widget may be left holding the keyboard once the view is gone.
    QVERIFY(!QWidget::keyboardGrabber());
}

QTEST_MAIN(GameViewTest)
#include "test_gameview.moc"
