// The real game as a Wayland client, on a headless compositor the test starts itself, next
// to the same game on the X display of the same size (1440 x 720, the display this test is
// given): the menu fills the compositor's output as it fills the X screen, its texts the
// same height; then on Wayland alone, only with keys typed on the compositor's keyboard,
// the settings screen, a race whose frames show the track and move while "w" is held, a
// second game taking the focus, which pauses the race until Space, Escape back twice and Exit
// Game, ending with 0. An X display is announced to the Wayland
// game throughout, and nothing of it may connect there. The same menu once more with the
// output scaled by 2, as a phone's compositor scales it.
#include "headlesscompositor.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QtTest>

#include <cstring>
#include <functional>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// An X display that only counts who knocks: the socket where X clients look first on Linux
// (the abstract one), closed on each caller at once, so that nothing can wait on it.
class KnockedDisplay
{
public:
    KnockedDisplay()
    {
        for (int number = 640; number < 700 && listener < 0; ++number) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
            std::memcpy(address.sun_path + 1, path.constData(), size_t(path.size()));
            const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(path.size()));
            if (bind(fd, reinterpret_cast<sockaddr *>(&address), length) == 0 && listen(fd, 8) == 0) {
                listener = fd;
                name = ":" + QString::number(number);
            } else {
                close(fd);
            }
        }
        if (listener >= 0) {
            notifier = new QSocketNotifier(listener, QSocketNotifier::Read);
            QObject::connect(notifier, &QSocketNotifier::activated, [this] { answer(); });
        }
    }
    ~KnockedDisplay()
    {
        delete notifier;
        if (listener >= 0)
            close(listener);
    }
    QString display() const { return name; }
    int knocks()
    {
        answer();
        return count;
    }

private:
    void answer()
    {
        for (int caller; (caller = accept(listener, nullptr, nullptr)) >= 0; ++count)
            close(caller);
    }

    int listener = -1;
    int count = 0;
    QString name;
    QSocketNotifier *notifier = nullptr;
};

bool dark(QRgb pixel)
{
    return qMax(qRed(pixel), qMax(qGreen(pixel), qBlue(pixel))) < 80;
}

double share(const QImage &image, const QRect &area, const std::function<bool(QRgb)> &test)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return double(n) / (area.width() * area.height());
}

bool near(QRgb a, QRgb b, int levels)
{
    return qAbs(qRed(a) - qRed(b)) <= levels && qAbs(qGreen(a) - qGreen(b)) <= levels
        && qAbs(qBlue(a) - qBlue(b)) <= levels;
}

// The share of two pictures' pixels that differ by more than a few levels.
double differing(const QImage &a, const QImage &b, const QRect &area, int levels = 40)
{
    if (a.size() != b.size())
        return 1.0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += near(a.pixel(x, y), b.pixel(x, y), levels) ? 0 : 1;
    return double(n) / (area.width() * area.height());
}

// Where the "Track 2" label is, the menu's second button: black letters over the sky in the
// middle of the screen's width, between the first and the third button.
QRect secondLabelBand(const QImage &menu)
{
    const int w = menu.width(), h = menu.height();
    return QRect(w / 2 - w / 12, h * 18 / 100, w / 6, h * 13 / 100);
}

QRect secondLabelInk(const QImage &menu)
{
    QRect ink;
    const QRect band = secondLabelBand(menu);
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            if (dark(menu.pixel(x, y)))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// A menu drawn and settled: a line of letters where its second label belongs, the picture
// around it, and two looks a moment apart agree.
bool settledMenu(const QImage &before, const QImage &now)
{
    if (now.isNull())
        return false;
    const QRect band = secondLabelBand(now);
    const QRect ink = secondLabelInk(now);
    return ink.height() > 5 && ink.height() < band.height() / 2 && ink.width() < band.width() * 9 / 10
        && share(now, band, dark) < 0.2 && differing(before, now, now.rect(), 8) < 0.001;
}

// The settings screen: the form's plain grey above its sliders' rows.
bool settingsScreen(const QImage &shot)
{
    const QRect top(shot.width() / 4, shot.height() / 10, shot.width() / 2, shot.height() / 8);
    return !shot.isNull() && share(shot, top, [](QRgb p) { return near(p, qRgb(239, 239, 239), 6); }) > 0.9;
}

// A race: the race's dark blue sky across the top, the red truck at the bottom in the middle.
bool raceScreen(const QImage &shot)
{
    if (shot.isNull())
        return false;
    const QRect sky(shot.width() / 4, 0, shot.width() / 2, shot.height() / 20);
    const QRect truck(shot.width() * 2 / 5, shot.height() / 2, shot.width() / 5, shot.height() / 3);
    return share(shot, sky, [](QRgb p) { return near(p, qRgb(0, 0, 102), 4); }) > 0.9
        && share(shot, truck, [](QRgb p) { return qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90; }) > 0.01;
}

// A paused race: its pale pause screen across the middle, above the truck.
bool pausedScreen(const QImage &shot)
{
    if (shot.isNull())
        return false;
    const QRect middle(shot.width() * 2 / 5, shot.height() * 3 / 20, shot.width() / 5, shot.height() / 4);
    return share(shot, middle, [](QRgb p) { return QColor(p).lightness() > 170; }) > 0.9;
}

// Looks again and again, for up to 60 s, until the picture is what is waited for.
QImage waitForShot(const std::function<QImage()> &look, const std::function<bool(const QImage &, const QImage &)> &wanted)
{
    QImage before;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000) {
        const QImage now = look();
        if (wanted(before, now))
            return now;
        before = now;
        QTest::qWait(250);
    }
    return QImage();
}

QImage waitForShot(const std::function<QImage()> &look, const std::function<bool(const QImage &)> &wanted)
{
    return waitForShot(look, [&wanted](const QImage &, const QImage &now) { return wanted(now); });
}

QImage xShot()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class WaylandTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void menuFillsTheOutputAsOnX();
    void keysLeadThroughARaceAndOut();
    void menuOnAnOutputScaledByTwo();
    void cleanupTestCase();

private:
    void startGameOnWayland();
    QImage waylandShot() { return compositor->shot(); }
    QImage menuAsOnX(const char *output);

    std::unique_ptr<HeadlessCompositor> compositor;
    std::unique_ptr<KnockedDisplay> knocked;
    std::unique_ptr<QProcess> game;
    QImage xMenu;
    QImage waylandMenu;
};

void WaylandTest::initTestCase()
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QCOMPARE(screen, QSize(1440, 720));
    compositor = std::make_unique<HeadlessCompositor>(QStringLiteral("1440x720"));
    QVERIFY2(compositor->isReady(), qPrintable(compositor->whyNot()));
    knocked = std::make_unique<KnockedDisplay>();
    QVERIFY(!knocked->display().isEmpty());
}

void WaylandTest::startGameOnWayland()
{
    game = std::make_unique<QProcess>();
    QProcessEnvironment environment = compositor->clientEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("DISPLAY"), knocked->display());
    environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
    game->setProcessEnvironment(environment);
    game->setProcessChannelMode(QProcess::ForwardedChannels);
    game->start(QStringLiteral(TARVOLA_GAME), QStringList());
    QVERIFY(game->waitForStarted(10000));
}

// The Wayland game's menu once it has settled, checked against the X game's: the same
// label's ink within a pixel, and the same picture and buttons over the whole output, so
// that nothing of the compositor's own background shows.
QImage WaylandTest::menuAsOnX(const char *output)
{
    const QImage menu = waitForShot([this] { return waylandShot(); }, settledMenu);
    const QRect onX = secondLabelInk(xMenu);
    const QRect onWayland = secondLabelInk(menu);
    const double apart = differing(xMenu, menu, xMenu.rect());
    qInfo("menu at %s: \"Track 2\" %d x %d pixels on X, %d x %d on Wayland; %.2f %% of the pixels differ", output,
          onX.width(), onX.height(), onWayland.width(), onWayland.height(), 100 * apart);
    if (menu.isNull())
        qWarning("no menu on the compositor's output");
    else if (qAbs(onX.height() - onWayland.height()) > 1 || qAbs(onX.width() - onWayland.width()) > 1)
        qWarning("the label's size differs from X's");
    else if (apart >= 0.02)
        qWarning("the menu on Wayland is not the menu on X");
    else
        return menu;
    return QImage();
}

void WaylandTest::menuFillsTheOutputAsOnX()
{
    // On X first, as the desktop starts it, then ended: only its picture is wanted.
    {
        QProcess onX;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
        onX.setProcessEnvironment(environment);
        onX.setProcessChannelMode(QProcess::ForwardedChannels);
        onX.start(QStringLiteral(TARVOLA_GAME), QStringList());
        QVERIFY(onX.waitForStarted(10000));
        xMenu = waitForShot(xShot, settledMenu);
        onX.terminate();
        QVERIFY(onX.waitForFinished(30000));
    }
    QVERIFY2(!xMenu.isNull(), "no menu on X");

    startGameOnWayland();
    waylandMenu = menuAsOnX("1440 x 720");
    QVERIFY(!waylandMenu.isNull());
}

void WaylandTest::keysLeadThroughARaceAndOut()
{
    QVERIFY(game && game->state() == QProcess::Running);
    const auto look = [this] { return waylandShot(); };

    // Return presses the focused "Track 1".
    QVERIFY(compositor->type({QStringLiteral("-k"), QStringLiteral("Return")}));
    QVERIFY2(!waitForShot(look, settingsScreen).isNull(), "Return on the menu opened no settings screen");

    // Apply is the last button of the settings screen: one step back from its first slider.
    QVERIFY(compositor->type({QStringLiteral("-M"), QStringLiteral("shift"), QStringLiteral("-k"), QStringLiteral("Tab"),
                              QStringLiteral("-m"), QStringLiteral("shift"), QStringLiteral("-k"), QStringLiteral("Return")}));
    const QImage standing = waitForShot(look, raceScreen);
    QVERIFY2(!standing.isNull(), "Apply by keys started no race on the output");
    // The track below the horizon: ground, not sky and not the cleared black.
    const QRect ground(0, standing.height() * 2 / 3, standing.width(), standing.height() / 4);
    const double groundShare = share(standing, ground, [](QRgb p) { return !near(p, qRgb(0, 0, 102), 8) && !near(p, qRgb(0, 0, 0), 8); });

    QVERIFY(compositor->type({QStringLiteral("-P"), QStringLiteral("w"), QStringLiteral("-s"), QStringLiteral("2000"),
                              QStringLiteral("-p"), QStringLiteral("w")}));
    const QImage driven = waylandShot();
    QVERIFY(raceScreen(driven));
    // Everything but the texts' corners.
    const QRect scene(standing.width() / 4, standing.height() / 8, standing.width() / 2, standing.height() * 3 / 4);
    const double moved = differing(standing, driven, scene, 24);
    qInfo("race on Wayland: %.0f %% of the lower part is ground; %.0f %% of the picture changed while \"w\" was held",
          100 * groundShare, 100 * moved);
    QVERIFY(groundShare > 0.9);
    QVERIFY2(moved > 0.1, "the race's frames did not move while \"w\" was held");
    QVERIFY(!pausedScreen(driven));

    // A second game's window takes the focus, and goes: the race has paused by itself and
    // waits, "w" held or not, until Space.
    {
        QProcess other;
        QProcessEnvironment environment = game->processEnvironment();
        other.setProcessEnvironment(environment);
        other.setProcessChannelMode(QProcess::ForwardedChannels);
        other.start(QStringLiteral(TARVOLA_GAME), QStringList());
        QVERIFY(other.waitForStarted(10000));
        QVERIFY2(!waitForShot(look, settledMenu).isNull(), "the second game's menu did not come up");
        other.terminate();
        QVERIFY(other.waitForFinished(30000));
    }
    const QImage paused = waitForShot(look, pausedScreen);
    QVERIFY2(!paused.isNull(), "the race did not pause when another window took the focus");
    QVERIFY(compositor->type({QStringLiteral("-P"), QStringLiteral("w"), QStringLiteral("-s"), QStringLiteral("1500"),
                              QStringLiteral("-p"), QStringLiteral("w")}));
    const QImage stillPaused = waylandShot();
    const double movedPaused = differing(paused, stillPaused, scene, 24);
    QVERIFY(compositor->type({QStringLiteral("-k"), QStringLiteral("space")}));
    QVERIFY(compositor->type({QStringLiteral("-P"), QStringLiteral("w"), QStringLiteral("-s"), QStringLiteral("1500"),
                              QStringLiteral("-p"), QStringLiteral("w")}));
    const QImage goneOn = waylandShot();
    const double movedOn = differing(stillPaused, goneOn, scene, 24);
    qInfo("focus taken and given back: %.1f %% of the picture changed while paused with \"w\" held, %.0f %% after Space",
          100 * movedPaused, 100 * movedOn);
    QVERIFY2(pausedScreen(stillPaused) && movedPaused < 0.01, "the race went on before Space");
    QVERIFY2(!pausedScreen(goneOn) && movedOn > 0.1, "Space did not take the race on");

    QVERIFY(compositor->type({QStringLiteral("-k"), QStringLiteral("Escape")}));
    QVERIFY2(!waitForShot(look, settingsScreen).isNull(), "Escape did not end the race");
    QVERIFY(compositor->type({QStringLiteral("-k"), QStringLiteral("Escape")}));
    QVERIFY2(!waitForShot(look, [this](const QImage &shot) {
                 return differing(waylandMenu, shot, shot.rect()) < 0.02;
             }).isNull(),
             "Escape on the settings screen did not return to the menu");

    // Exit Game is the menu's last button: one step back from "Track 1".
    QVERIFY(compositor->type({QStringLiteral("-M"), QStringLiteral("shift"), QStringLiteral("-k"), QStringLiteral("Tab"),
                              QStringLiteral("-m"), QStringLiteral("shift"), QStringLiteral("-k"), QStringLiteral("Return")}));
    QVERIFY2(game->waitForFinished(30000), "Exit Game did not end the game");
    QCOMPARE(game->exitStatus(), QProcess::NormalExit);
    QCOMPARE(game->exitCode(), 0);
    QCOMPARE(knocked->knocks(), 0);
}

void WaylandTest::menuOnAnOutputScaledByTwo()
{
    // A phone's compositor draws its clients' logical pixels twice over; the game still
    // fills the output at the same size as on X.
    QVERIFY(compositor->command(QStringLiteral("output HEADLESS-1 scale 2")));
    startGameOnWayland();
    QVERIFY(!menuAsOnX("1440 x 720 scaled by 2").isNull());
    game->terminate();
    QVERIFY(game->waitForFinished(30000));
    QCOMPARE(knocked->knocks(), 0);
}

void WaylandTest::cleanupTestCase()
{
    if (game && game->state() != QProcess::NotRunning) {
        game->kill();
        game->waitForFinished(10000);
    }
    game.reset();
    compositor.reset();
}

QTEST_MAIN(WaylandTest)
#include "test_wayland.moc"
