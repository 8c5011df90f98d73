// The handset's 800 x 480 design on screens of any size, without a screen: the scale the game
// chooses, whom it asks for the screen's size, the platform named on the command line, the
// settings screen's sliders on a narrower screen, the design's window within the free area of
// a desktop, and the menu's picture in its proportions with bands of its own edge colours.
#include "ui/menupicture.h"
#include "ui/sliderwidth.h"
#include "windows/displayplatform.h"
#include "windows/screenscale.h"
#include "windows/windowplace.h"

#include <QImage>
#include <QtTest>

// Puts the sizing and placing rules through tables of numbers, so no screen is opened. A _data
// slot declares typed columns and named rows; the slot it is named after then runs once for each
// row, fetches the columns by name, calls the function under test and compares. The command-line
// test builds its argument lists itself. The tests share no state, so each can run alone. The
// metatypes declared here and further down let QMargins and ScreenSizeSource travel through the
// tables.
Q_DECLARE_METATYPE(QMargins)

class ScreenFitTest : public QObject
{
    Q_OBJECT

private slots:
    void designScaleFitsTheHandsetToTheScreen_data();
    void designScaleFitsTheHandsetToTheScreen();
    void screenSizeIsAskedOfXOnlyWhereQtWillUseX_data();
    void screenSizeIsAskedOfXOnlyWhereQtWillUseX();
    void platformArgumentIsReadAsQtReadsIt();
    void slidersGiveWayOnlyToANarrowerScreen_data();
    void slidersGiveWayOnlyToANarrowerScreen();
    void designWindowLiesWithinTheFreeArea_data();
    void designWindowLiesWithinTheFreeArea();
    void menuPictureKeepsItsProportions_data();
    void menuPictureKeepsItsProportions();
};

// The plain fit is the smaller of width / 800 and height / 480, but not under 1. Where a slightly
// smaller scale divides both sides whole, the rows expect that one: 1280 x 720 fits at 1.5, which
// gives 853.33 x 480, while 720 / 486 gives exactly 864 x 486.
void ScreenFitTest::designScaleFitsTheHandsetToTheScreen_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("logical");
    QTest::newRow("handset 800 x 480") << 800 << 480 << 1.0 << QSize(800, 480);
    QTest::newRow("720p, wider than 5:3: by the height") << 1280 << 720 << 720 / 486.0 << QSize(864, 486);
    QTest::newRow("1080p") << 1920 << 1080 << 1080 / 486.0 << QSize(864, 486);
    QTest::newRow("4K") << 3840 << 2160 << 2160 / 486.0 << QSize(864, 486);
    QTest::newRow("16:10") << 1920 << 1200 << 2.4 << QSize(800, 500);
    QTest::newRow("4:3, narrower than 5:3: by the width") << 1024 << 768 << 1.28 << QSize(800, 600);
    QTest::newRow("5:4") << 1280 << 1024 << 1.6 << QSize(800, 640);
    QTest::newRow("no whole division near the fit") << 1366 << 768 << 1.6 << QSize(854, 480);
    QTest::newRow("smaller than the handset: its own size") << 640 << 360 << 1.0 << QSize(640, 360);
    QTest::newRow("portrait") << 1080 << 1920 << 1080 / 801.0 << QSize(801, 1424);
}

void ScreenFitTest::designScaleFitsTheHandsetToTheScreen()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, scale);
    QFETCH(QSize, logical);
    const double chosen = designScale(width, height);
    QCOMPARE(chosen, scale);
    // The design fits, and the screen is that many logical pixels, to rounding.
    QCOMPARE(QSize(qRound(width / chosen), qRound(height / chosen)), logical);
    // A scale of 1 is let through because a screen smaller than the design, such as 640 x 360,
    // keeps it and cannot hold 800 x 480.
    QVERIFY(chosen == 1.0 || (logical.width() >= 800 && logical.height() >= 480));
}

Q_DECLARE_METATYPE(ScreenSizeSource)

void ScreenFitTest::screenSizeIsAskedOfXOnlyWhereQtWillUseX_data()
{
    // The rows expect the command line's platform to count first, then QT_QPA_PLATFORM, then the
    // session type, then whichever display exists; in a list the first name counts. X is asked
    // only when the choice falls on it and an X display is there. None is left for an environment
    // that names no platform and has no display.
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<bool>("x");
    QTest::addColumn<bool>("wayland");
    QTest::addColumn<ScreenSizeSource>("source");
    const ScreenSizeSource X = ScreenSizeSource::XServer;
    const ScreenSizeSource App = ScreenSizeSource::Application;
    const ScreenSizeSource None = ScreenSizeSource::None;
    QTest::newRow("an X desktop") << QByteArray() << QByteArray() << QByteArray("x11") << true << false << X;
    QTest::newRow("DISPLAY alone") << QByteArray() << QByteArray() << QByteArray() << true << false << X;
    QTest::newRow("QT_QPA_PLATFORM=xcb") << QByteArray() << QByteArray("xcb") << QByteArray() << true << true << X;
    QTest::newRow("xcb named, no DISPLAY") << QByteArray() << QByteArray("xcb") << QByteArray() << false << true << App;
    QTest::newRow("QT_QPA_PLATFORM=wayland beside X") << QByteArray() << QByteArray("wayland") << QByteArray() << true << true << App;
    QTest::newRow("a Wayland session with X beside it") << QByteArray() << QByteArray() << QByteArray("wayland") << true << true << App;
    QTest::newRow("a Wayland session, no X") << QByteArray() << QByteArray() << QByteArray("wayland") << false << true << App;
    QTest::newRow("WAYLAND_DISPLAY alone") << QByteArray() << QByteArray() << QByteArray() << false << true << App;
    QTest::newRow("-platform wayland over QT_QPA_PLATFORM=xcb") << QByteArray("wayland") << QByteArray("xcb") << QByteArray() << true << true << App;
    QTest::newRow("-platform xcb in a Wayland session") << QByteArray("xcb") << QByteArray() << QByteArray("wayland") << true << true << X;
    QTest::newRow("a list tried in order: Wayland first") << QByteArray() << QByteArray("wayland;xcb") << QByteArray() << true << true << App;
    QTest::newRow("a list tried in order: X first") << QByteArray() << QByteArray("xcb;wayland") << QByteArray() << true << true << X;
    QTest::newRow("offscreen") << QByteArray() << QByteArray("offscreen") << QByteArray() << true << false << App;
    QTest::newRow("no display at all") << QByteArray() << QByteArray() << QByteArray() << false << false << None;
    QTest::newRow("a Wayland session without its display") << QByteArray() << QByteArray() << QByteArray("wayland") << false << false << None;
}

void ScreenFitTest::screenSizeIsAskedOfXOnlyWhereQtWillUseX()
{
    QFETCH(QByteArray, argument);
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, session);
    QFETCH(bool, x);
    QFETCH(bool, wayland);
    QFETCH(ScreenSizeSource, source);
    QCOMPARE(screenSizeSource(DisplayEnvironment{argument, variable, session, x, wayland}), source);
}

void ScreenFitTest::platformArgumentIsReadAsQtReadsIt()
{
    char program[] = "tarvola", single[] = "-platform", doubled[] = "--platform", wayland[] = "wayland",
         xcb[] = "xcb", window[] = "--window";
    // Six words and a closing null, as main receives them; the count leaves the null out. Both
    // spellings of the option are read, the later one wins over xcb, and --window between them is
    // passed over.
    char *lastWins[] = {program, single, xcb, window, doubled, wayland, nullptr};
    QCOMPARE(displayEnvironment(6, lastWins).platformArgument, QByteArray("wayland"));
    // The option is the last of the three words, so the null follows it where a value would stand,
    // and the platform must come out empty.
    char *withoutValue[] = {program, window, single, nullptr};
    QCOMPARE(displayEnvironment(3, withoutValue).platformArgument, QByteArray());
}

void ScreenFitTest::slidersGiveWayOnlyToANarrowerScreen_data()
{
    // The sliders give up only the missing pixels, shared among three and rounded up: 796 in 720
    // is 76 short, 76 / 3 rounds up to 26, and 130 - 26 = 104.
    QTest::addColumn<int>("formWidth");
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("sliderWidth");
    QTest::newRow("handset: room to spare") << 796 << 800 << 130;
    QTest::newRow("just fits") << 796 << 796 << 130;
    QTest::newRow("larger screen") << 796 << 864 << 130;
    QTest::newRow("one pixel short: a pixel off each") << 796 << 795 << 129;
    QTest::newRow("720 wide") << 796 << 720 << 104;
    QTest::newRow("640 wide") << 796 << 640 << 78;
    // 157 short: 52 off each would win only 156, so each gives 53, and 130 - 53 = 77.
    QTest::newRow("a share rounded up, so that the form fits") << 797 << 640 << 77;
    // 496 short would ask 166 of each slider, more than its 130, so the lower bound of 24 holds
    // and the form stays too wide.
    QTest::newRow("far too narrow: the narrowest slider") << 796 << 300 << 24;
}

void ScreenFitTest::slidersGiveWayOnlyToANarrowerScreen()
{
    QFETCH(int, formWidth);
    QFETCH(int, room);
    QFETCH(int, sliderWidth);
    QCOMPARE(sliderWidthForRoom(130, formWidth, room, 3, 24), sliderWidth);
}

void ScreenFitTest::designWindowLiesWithinTheFreeArea_data()
{
    // The rows expect the largest 5:3 window, up to 800 x 480, that fits with its frame, centred
    // together with it. In 800 x 480 with margins 1, 20, 1, 1 the height left is 480 - 21 = 459,
    // the width 459 x 5 / 3 = 765, and the left edge (800 - 767) / 2, rounded down, plus 1, which
    // is 17.
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("inside");
    QTest::newRow("no window manager: the design") << QRect(0, 0, 800, 480) << QMargins() << QRect(0, 0, 800, 480);
    QTest::newRow("handset's size with a title bar: smaller, under the top edge")
        << QRect(0, 0, 800, 480) << QMargins(1, 20, 1, 1) << QRect(17, 20, 765, 459);
    QTest::newRow("1080p scaled to 864 x 486: as high as the screen holds")
        << QRect(0, 0, 864, 486) << QMargins(1, 14, 1, 1) << QRect(39, 14, 785, 471);
    QTest::newRow("large, unscaled, a taskbar at the top: the design in the middle")
        << QRect(0, 40, 1920, 1040) << QMargins(4, 26, 4, 4) << QRect(560, 331, 800, 480);
    QTest::newRow("smaller than the handset") << QRect(0, 0, 640, 360) << QMargins(1, 20, 1, 1) << QRect(37, 20, 565, 339);
    QTest::newRow("a second screen to the right") << QRect(1920, 0, 864, 486) << QMargins(1, 14, 1, 1)
                                                  << QRect(1959, 14, 785, 471);
}

void ScreenFitTest::designWindowLiesWithinTheFreeArea()
{
    QFETCH(QRect, available);
    QFETCH(QMargins, frame);
    QFETCH(QRect, inside);
    const QRect place = designWindowPlace(available, frame);
    QCOMPARE(place, inside);
    QVERIFY(available.contains(place.marginsAdded(frame)));
    // Width times 3 equals height times 5 at exactly 5:3; the slack of 5 allows one pixel of
    // rounding in the height.
    QVERIFY(qAbs(place.width() * 3 - place.height() * 5) <= 5);
}


void ScreenFitTest::menuPictureKeepsItsProportions_data()
{
    // A picture takes the screen's full width and is centred in height, so its top goes negative
    // where the screen is wider than 5:3: 864 / 800 = 1.08, 480 x 1.08 = 518.4, and (486 - 518.4)
    // / 2 = -16.2.
    QTest::addColumn<QSizeF>("picture");
    QTest::addColumn<QSizeF>("screen");
    QTest::addColumn<QRectF>("place");
    const QSizeF menu(800, 480);
    QTest::newRow("the handset: one to one") << menu << QSizeF(800, 480) << QRectF(0, 0, 800, 480);
    QTest::newRow("16:9 as 864 x 486: a little off the top and bottom") << menu << QSizeF(864, 486) << QRectF(0, -16.2, 864, 518.4);
    QTest::newRow("2:1 landscape phone") << menu << QSizeF(1440, 720) << QRectF(0, -72, 1440, 864);
    QTest::newRow("5:4: bands") << menu << QSizeF(800, 640) << QRectF(0, 80, 800, 480);
    QTest::newRow("a phone held upright") << menu << QSizeF(720, 1440) << QRectF(0, 504, 720, 432);
    QTest::newRow("no picture: the whole screen") << QSizeF() << QSizeF(720, 1440) << QRectF(0, 0, 720, 1440);
}

void ScreenFitTest::menuPictureKeepsItsProportions()
{
    QFETCH(QSizeF, picture);
    QFETCH(QSizeF, screen);
    QFETCH(QRectF, place);
    const QRectF got = menuPicturePlace(picture, screen);
    // The tolerance is absolute, since values such as 518.4 and -16.2 have no exact binary form
    // and a relative comparison has nothing to go by at 0.
    QVERIFY2(qAbs(got.left() - place.left()) < 1e-9 && qAbs(got.top() - place.top()) < 1e-9
                 && qAbs(got.width() - place.width()) < 1e-9 && qAbs(got.height() - place.height()) < 1e-9,
             qPrintable(QStringLiteral("%1, %2, %3 x %4").arg(got.left()).arg(got.top()).arg(got.width()).arg(got.height())));

    // The bands take the colours of the picture's own top and bottom rows.
    QImage striped(4, 3, QImage::Format_RGB32);
    striped.fill(Qt::green);
    for (int x = 0; x < 4; ++x) {
        // Columns 0 and 2 get blue 100, columns 1 and 3 get 200, so the row's mean is 600 / 4 =
        // 150; a single sampled pixel would give 100 or 200. The middle row stays green and must
        // not count.
        striped.setPixel(x, 0, x % 2 ? qRgb(0, 0, 200) : qRgb(0, 0, 100));
        striped.setPixel(x, 2, qRgb(90, 90, 90));
    }
    QCOMPARE(pictureEdgeColour(striped, true), QColor(0, 0, 150));
    QCOMPARE(pictureEdgeColour(striped, false), QColor(90, 90, 90));
    QCOMPARE(pictureEdgeColour(QImage(), true), QColor(Qt::black));
}

QTEST_APPLESS_MAIN(ScreenFitTest)
#include "test_screenfit.moc"
