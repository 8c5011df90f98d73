// The handset's 800 x 480 design on a desktop screen of any size, with a window manager
// that honours size hints: the game's scale is chosen as the game chooses it at start, and
// the menu, the settings screen, the help screen and a race opened from them through their
// buttons are measured on the X server. Every screen covers the whole screen; the race is
// drawn at the screen's own resolution; its lap texts lie in the bottom 15 % of the screen
// with digits at least 2.5 % of the height the design fills. On a screen narrower than the handset the
// settings screen's fifteen sliders and their labels all lie on the screen, apart.
#include "windows/screenscale.h"
#include "windows/xscreensize.h"
#include "windows/stackedwindow.h"
#include "gamewindow.h"
#include "ui/carsettingswidget.h"
#include "ui/helpwidget.h"
#include "ui/mainwidget.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>

namespace {

// The size of an X window as the server has it, in the display's pixels.
QSize serverSize(const QStringList &window)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), window);
    if (!xwininfo.waitForFinished(10000))
        return QSize();
    const QString info = QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
    const QRegularExpressionMatch width = QRegularExpression(QStringLiteral("Width: (\\d+)")).match(info);
    const QRegularExpressionMatch height = QRegularExpression(QStringLiteral("Height: (\\d+)")).match(info);
    return QSize(width.captured(1).toInt(), height.captured(1).toInt());
}

// A window's frame on the X server, in the display's pixels: the window's own place and size
// with the window manager's frame extents around it; null before the manager has framed it.
QRect serverFrame(QWidget *screen)
{
    const QString id = QString::number(screen->winId());
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
    if (!xwininfo.waitForFinished(10000) || !xprop.waitForFinished(10000))
        return QRect();
    const QString info = QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
    const auto number = [&info](const char *name) {
        return QRegularExpression(QString::fromLatin1(name) + QStringLiteral(":\\s*(-?\\d+)")).match(info).captured(1).toInt();
    };
    const QRegularExpressionMatch extents = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"))
                                                .match(QString::fromLocal8Bit(xprop.readAllStandardOutput()));
    if (!extents.hasMatch())
        return QRect();
    const QRect inside(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
    return inside.marginsAdded(QMargins(extents.captured(1).toInt(), extents.captured(3).toInt(),
                                        extents.captured(2).toInt(), extents.captured(4).toInt()));
}

QSize screenSize()
{
    return serverSize(QStringList{QStringLiteral("-root")});
}

QSize serverSize(QWidget *screen)
{
    return serverSize(QStringList{QStringLiteral("-id"), QString::number(screen->winId())});
}

// The screen is shown and the window manager has made it exactly the screen's size.
bool coversTheScreen(QWidget *screen)
{
    return QTest::qWaitForWindowExposed(screen) && QTest::qWaitFor([screen] {
        return serverSize(screen) == screenSize();
    }, 5000);
}

// What of the settings screen a player could not see or reach: a label or slider hidden, off
// the screen or over another, or a label whose text does not fit it; empty when all is well.
QString settingsOutOfSight(carSettingsWidget *settings)
{
    const QRect screen = settings->screen()->geometry();
    QList<QWidget *> shown;
    for (QWidget *widget : settings->findChildren<QWidget *>())
        // The failed race's banner and the last race's line are the screen's, not the form's.
        if ((qobject_cast<QLabel *>(widget) || qobject_cast<QSlider *>(widget)) && widget->objectName() != QLatin1String("raceMessage")
            && widget->objectName() != QLatin1String("lastRace"))
            shown << widget;
    if (shown.size() != 18 + 15)
        return QStringLiteral("%1 labels and sliders").arg(shown.size());
    const auto place = [](QWidget *widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); };
    for (int i = 0; i < shown.size(); ++i) {
        QWidget *widget = shown[i];
        const QRect at = place(widget);
        const QString name = widget->objectName();
        if (!widget->isVisible() || !screen.contains(at))
            return QStringLiteral("%1 at %2, %3 (%4 x %5) is off the screen").arg(name).arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
        for (int j = i + 1; j < shown.size(); ++j)
            if (at.intersects(place(shown[j])))
                return name + QStringLiteral(" lies over ") + shown[j]->objectName();
        if (const QLabel *label = qobject_cast<QLabel *>(widget)) {
            const QRect room = label->contentsRect();
            const QSize needed = label->wordWrap()
                ? QSize(room.width(), label->heightForWidth(label->width()))
                : label->fontMetrics().boundingRect(label->text()).size();
            if (needed.width() > room.width() || needed.height() > label->height())
                return QStringLiteral("\"%1\" needs %2 x %3 of %4 x %5").arg(label->text()).arg(needed.width()).arg(needed.height()).arg(room.width()).arg(label->height());
        }
    }
    return QString();
}

// The frame as GL drew it, the whole default framebuffer of the view's window.
QImage framebuffer(GLWidget *view, QSize size)
{
    view->makeCurrent();
    QImage image(size, QImage::Format_RGBA8888);
    QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
    gl->glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    return image.mirrored();
}

QRect viewport(GLWidget *view)
{
    view->makeCurrent();
    GLint box[4] = {};
    QOpenGLContext::currentContext()->functions()->glGetIntegerv(GL_VIEWPORT, box);
    return QRect(box[0], box[1], box[2], box[3]);
}

void press(QAbstractButton *button)
{
    QWidget *window = button->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      button->mapTo(window, button->rect().center()));
}

// Where two frames differ, within the lower half of the frame.
QRect changedInLowerHalf(const QImage &a, const QImage &b)
{
    QRect changed;
    for (int y = a.height() / 2; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

} // namespace

class ScalingTest : public QObject
{
    Q_OBJECT

private slots:
    void everyScreenCoversTheScreenAndTheLapTextsTheBottom();
    void f11GivesAWindowWhollyOnTheScreen();
};

void ScalingTest::everyScreenCoversTheScreenAndTheLapTextsTheBottom()
{
    const QSize screen = screenSize();
    QVERIFY(screen.isValid());
    qInfo("screen %d x %d, scale %s", screen.width(), screen.height(), qgetenv("QT_SCALE_FACTOR").constData());

    QPointer<mainWidget> menu = new mainWidget(nullptr);
    menu->musicCheck->setCheckState(Qt::Unchecked);
    showStackedWindow(menu);
    QVERIFY2(coversTheScreen(menu), qPrintable(QStringLiteral("menu %1 x %2").arg(serverSize(menu).width()).arg(serverSize(menu).height())));

    press(menu->helpButton);
    // Closed, the help screen goes for good: the pointer watches for that.
    QPointer<helpWidget> help = menu->findChild<helpWidget *>();
    QVERIFY(help);
    QVERIFY2(coversTheScreen(help), "help");
    press(help->closeButton);
    QTRY_VERIFY(!help);

    press(menu->lbutton1);
    carSettingsWidget *settings = menu->findChild<carSettingsWidget *>();
    QVERIFY(settings);
    QVERIFY2(coversTheScreen(settings), qPrintable(QStringLiteral("settings %1 x %2").arg(serverSize(settings).width()).arg(serverSize(settings).height())));
    qInfo("settings: %d logical pixels wide at the least, sliders %d", settings->minimumSizeHint().width(), settings->sMass->width());
    const QString outOfSight = settingsOutOfSight(settings);
    QVERIFY2(outOfSight.isEmpty(), qPrintable(outOfSight));

    press(settings->applyButton);
    GLWidget *view = settings->findChild<GLWidget *>();
    QVERIFY(view);
    QVERIFY2(coversTheScreen(view->window()), "race");
    QVERIFY(QTest::qWaitFor([view] { return GameViewProbe::tickTimer(view)->isActive(); }));
    // Past the count at the start, up to go and through go's second, where the count's words
    // change in the middle of the screen.
    QVERIFY(QTest::qWaitFor([view] { return GameViewProbe::lapClockRunning(view); }, 13000));
    QTest::qWait(1500);

    // Two frames of the standing race with other lap times: only the texts differ.
    GameViewProbe::tickTimer(view)->stop();
    GameViewProbe::holdPose(view);
    view->repaint();
    // Drawn in every pixel of the screen, not in the design's 864 x 486 scaled up.
    QCOMPARE(viewport(view), QRect(QPoint(0, 0), screen));
    const QImage before = framebuffer(view, screen);
    GameViewProbe::setBestLapMs(view, 12345);
    QTest::qWait(300);
    view->repaint();
    const QImage after = framebuffer(view, screen);
    const QRect texts = changedInLowerHalf(before, after);
    const double top = double(texts.top()) / screen.height();
    const double bottom = double(texts.bottom() + 1) / screen.height();
    // Against the height the handset's 5:3 design fills on this screen: the screen's height
    // on a desktop, 3/5 of its width on a phone held upright, where the texts keep the size
    // they have on the handset.
    const double designHeight = qMin(double(screen.height()), screen.width() * 480.0 / 800.0);
    const double digits = texts.height() / designHeight;
    qInfo("lap texts: rows %d to %d of %d (%.1f %% to %.1f %%), %d pixels high (%.2f %% of the design's height), x %d to %d",
          texts.top(), texts.bottom(), screen.height(), 100 * top, 100 * bottom, texts.height(), 100 * digits,
          texts.left(), texts.right());
    QVERIFY(!texts.isEmpty());
    QVERIFY2(top >= 0.85 && bottom <= 1.0, "the lap texts are not in the bottom 15 % of the screen");
    QVERIFY2(digits >= 0.025, "the lap texts' digits are smaller than 2.5 % of the design's height");
    QVERIFY2(texts.right() < screen.width() / 2, "the lap texts are not at the left");

    delete menu.data();
}

// F11 from the scaled full screen, as the game's key does it: the menu becomes a window whose
// frame lies wholly on the screen, at the design's scaled size or as large as the screen
// holds in its shape; F11 again and it covers the screen.
void ScalingTest::f11GivesAWindowWhollyOnTheScreen()
{
    const QRect screen(QPoint(0, 0), screenSize());
    const double scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qgetenv("QT_SCALE_FACTOR").toDouble() : 1.0;
    QPointer<mainWidget> menu = new mainWidget(nullptr);
    menu->musicCheck->setCheckState(Qt::Unchecked);
    showStackedWindow(menu);
    QVERIFY(coversTheScreen(menu));

    setStackedWindowsWindowed(true);
    reshowStackedWindows();
    QRect frame;
    const auto placed = [&] {
        frame = serverFrame(menu);
        return !frame.isNull() && !menu->isFullScreen() && frame.size() != screen.size();
    };
    QVERIFY2(QTest::qWaitFor(placed, 20000), "the menu was not framed as a window");
    // The frame as it stands once the window manager and the game have both placed it.
    QTest::qWait(800);
    frame = serverFrame(menu);
    const QSize inside = serverSize(menu);
    qInfo("window %d x %d inside a frame of %d x %d at %d, %d", inside.width(), inside.height(), frame.width(),
          frame.height(), frame.x(), frame.y());
    QVERIFY2(screen.contains(frame), "the window's frame reaches past the screen");
    QVERIFY(qAbs(inside.width() * 3 - inside.height() * 5) <= 3 * 5);
    const QSize design(qRound(800 * scale), qRound(480 * scale));
    const bool designSize = qAbs(inside.width() - design.width()) <= 2 && qAbs(inside.height() - design.height()) <= 2;
    // Otherwise as large as the screen holds, but for the frame and the margin kept for it.
    const bool asLargeAsFits = frame.height() >= screen.height() * 9 / 10 || frame.width() >= screen.width() * 9 / 10;
    QVERIFY2(designSize || asLargeAsFits, "the window is neither the design's size nor as large as the screen holds");

    setStackedWindowsWindowed(false);
    reshowStackedWindows();
    QVERIFY(coversTheScreen(menu));
    delete menu.data();
}

int main(int argc, char *argv[])
{
    // As the game starts: the scale from the screen, then the application.
    XScreenQuery screenQuery;
    scaleToScreen(argc, argv, screenQuery);
    QApplication application(argc, argv);
    screenQuery.close();
    ScalingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_scaling.moc"
