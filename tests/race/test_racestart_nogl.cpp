// A race on a display that offers no OpenGL (run with QT_XCB_GL_INTEGRATION=none), or only
// OpenGL 1.1 (MESA_GL_VERSION_OVERRIDE=1.1): the menus work, and Apply brings the settings
// screen back with the reason instead of a race.
#include "racestart.h"

#include <QOpenGLContext>

class RaceWithoutGLTest : public QObject
{
    Q_OBJECT

private slots:
    void displayOffersNoOpenGL();
    void applyKeepsThePlayerOnTheSettingsScreen();
};

// Without this the test below would show nothing. Run with MESA_GL_VERSION_OVERRIDE=1.1 the
// display offers a context, but one older than OpenGL 2.0, which has no shaders.
void RaceWithoutGLTest::displayOffersNoOpenGL()
{
    QOpenGLContext context;
    if (qEnvironmentVariableIsSet("MESA_GL_VERSION_OVERRIDE")) {
        QVERIFY(context.create());
        QCOMPARE(context.format().version(), qMakePair(1, 1));
        return;
    }
    QVERIFY(!context.create());
}

// Refused, refused again, then Back to Menu and a new settings screen that refuses as well.
void RaceWithoutGLTest::applyKeepsThePlayerOnTheSettingsScreen()
{
    QPointer<mainWidget> menu = new mainWidget(nullptr);
    menu->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(menu));

    carSettingsWidget *settings = openSettings(menu);
    QVERIFY(settings);
    QString first;
    refusedTwiceThenBackToMenu(menu, settings, QStringLiteral("OpenGL"), &first);
    if (QTest::currentTestFailed())
        return;

    settings = openSettings(menu);
    QVERIFY(settings);
    QVERIFY(!settings->raceMessage->isVisible());
    QString third;
    applyExpectingRefusal(settings, &third);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(third, first);

    delete menu.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(RaceWithoutGLTest)
#include "test_racestart_nogl.moc"
