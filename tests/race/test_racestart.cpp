// A race that cannot start on a working display: a shader program that does not link, a
// track whose mesh does not load. Apply brings the settings screen back with the reason,
// and the player can try again or go back to the menu.
#include "racestart.h"

#include "world/trackinfo.h"
#include "gfx/shaderprogram.h"

namespace {

// Compiles, but links to nothing: the fragment shader reads a varying no vertex shader writes.
const char fragmentReadingAnUnwrittenVarying[] =
    "varying mediump vec2 v_unwritten;\n"
    "void main() { gl_FragColor = vec4(v_unwritten, 0.0, 1.0); }\n";

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

class RaceStartTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void programThatDoesNotLinkKeepsThePlayerOnTheSettingsScreen();
    void trackThatDoesNotLoadKeepsThePlayerOnTheSettingsScreen_data();
    void trackThatDoesNotLoadKeepsThePlayerOnTheSettingsScreen();

private:
    QPointer<mainWidget> menu;
};

void RaceStartTest::init()
{
    menu = new mainWidget(nullptr);
    menu->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
}

void RaceStartTest::cleanup()
{
    delete menu.data();
    settle();
}

// The broken program is refused; the next Apply, with the game's own program, races.
void RaceStartTest::programThatDoesNotLinkKeepsThePlayerOnTheSettingsScreen()
{
    carSettingsWidget *settings = openSettings(menu);
    QVERIFY(settings);
    QVERIFY(!settings->raceMessage->isVisible());

    QString message;
    applyExpectingRefusal(settings, &message, [](GLWidget *view) {
        QCOMPARE(GameViewProbe::program(view), GLuint(0));  // its GL has not started yet
        view->useShaderTexts(vertexShaderText, fragmentReadingAnUnwrittenVarying);
    });
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(message.contains(QLatin1String("shader program")), qPrintable(message));

    touch(settings->applyButton);
    QPointer<QMainWindow> game = directChildren<QMainWindow>(settings).value(0);
    QVERIFY(game);
    QVERIFY(!settings->raceMessage->isVisible());
    GLWidget *view = qobject_cast<GLWidget *>(game->centralWidget());
    QVERIFY(QTest::qWaitForWindowExposed(game));
    QTRY_VERIFY(GameViewProbe::ticking(view));
    QVERIFY(GameViewProbe::hasWorld(view));
    QTest::qWait(300);
    QVERIFY(game);

    // The race ends as usual and the screen under it has nothing to say.
    QTest::mouseClick(game->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTRY_VERIFY(GameViewProbe::closeButton(view)->isVisible());
    touch(GameViewProbe::closeButton(view));
    QTRY_VERIFY(game.isNull());
    QVERIFY(!settings->raceMessage->isVisible());
    backToMenu(menu, settings);
}

void RaceStartTest::trackThatDoesNotLoadKeepsThePlayerOnTheSettingsScreen_data()
{
    QTest::addColumn<QString>("objPath");
    QTest::newRow("no such mesh") << QStringLiteral(":/textures/kentta4.obj");
    QTest::newRow("a picture for a mesh") << QStringLiteral(":/textures/kentta.png");
}

// Refused twice in a row, the same way each time, then Back to Menu.
void RaceStartTest::trackThatDoesNotLoadKeepsThePlayerOnTheSettingsScreen()
{
    QFETCH(QString, objPath);

    carSettingsWidget *settings = openSettings(menu);
    QVERIFY(settings);
    settings->trackInfo->objPath = objPath;

    QString message;
    refusedTwiceThenBackToMenu(menu, settings, objPath, &message);
}

QTEST_MAIN(RaceStartTest)
#include "test_racestart.moc"
