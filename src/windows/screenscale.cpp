#include "windows/screenscale.h"

#include "windows/displayplatform.h"
#include "windows/xscreensize.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <numeric>
#include <vector>

double designScale(int screenWidth, int screenHeight)
{
    const double byHeight = screenHeight / 480.0;
    const double byWidth = screenWidth / 800.0;
    const double fit = byHeight < byWidth ? byHeight : byWidth;
    if (fit <= 1.0)
        return 1.0;
    // Qt lays windows out in whole logical pixels: with 2.25 a 1920-pixel screen is 853
    // logical pixels wide, and the last device column stays undrawn. The screen's own shape
    // in the smallest whole multiple that holds the design divides it exactly instead; where
    // that is far from the fit (a shape such as 683 : 384) the fit stands.
    const int common = std::gcd(screenWidth, screenHeight);
    const int shapeWidth = screenWidth / common;
    const int shapeHeight = screenHeight / common;
    const int times = std::max((800 + shapeWidth - 1) / shapeWidth, (480 + shapeHeight - 1) / shapeHeight);
    const double exact = double(screenHeight) / (times * shapeHeight);
    return exact >= 0.97 * fit ? exact : fit;
}

void useDesignFontResolution()
{
    if (!qEnvironmentVariableIsSet("QT_FONT_DPI"))
        qputenv("QT_FONT_DPI", "96");
}

void scaleToScreen(int argc, char *argv[], XScreenQuery &query)
{
    useDesignFontResolution();
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        return;
    QSize size;
    // What the platform already multiplies by: a compositor's output scale (2 on many
    // phones) is applied by Qt on top of the factor set here.
    double platformRatio = 1.0;
    const ScreenSizeSource source = screenSizeSource(displayEnvironment(argc, argv));
    if (source == ScreenSizeSource::XServer) {
        // On X the server answers in a few milliseconds.
        size = query.primarySize();
    } else if (source == ScreenSizeSource::Application) {
        // Elsewhere the screen's size is known only to an application connected to the
        // display, and the scale of an application is fixed when it is made: this one only
        // measures. It gets copies of the arguments, since Qt takes its own options out of
        // what it is given.
        std::vector<QByteArray> copies(argv, argv + argc);
        std::vector<char *> arguments;
        for (QByteArray &copy : copies)
            arguments.push_back(copy.data());
        arguments.push_back(nullptr);
        int count = argc;
        QGuiApplication measuring(count, arguments.data());
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            platformRatio = screen->devicePixelRatio();
            size = screen->size() * platformRatio;
        }
    }
    // Without a display the real application will say so itself.
    if (size.isValid())
        qputenv("QT_SCALE_FACTOR", QByteArray::number(designScale(size.width(), size.height()) / platformRatio, 'g', 17));
}
