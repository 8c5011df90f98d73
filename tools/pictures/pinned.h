// What the README's pictures were taken on, checked before a picture tool takes any: the
// texts are drawn in the desktop's default font, which must be DejaVu Sans as on the machine
// that made the committed pictures, and a tool that needs a display of a given size gets it.
#pragma once

#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSize>

#include <cstdio>

inline bool picturesPinned(const char *tool, QSize screenSize = QSize())
{
    const QString family = QFontInfo(QGuiApplication::font()).family();
    if (family != QLatin1String("DejaVu Sans")) {
        std::fprintf(stderr, "%s: the default font is %s, not DejaVu Sans (install fonts-dejavu-core"
                     " and let fontconfig's sans-serif be DejaVu Sans)\n", tool, qPrintable(family));
        return false;
    }
    const QSize size = QGuiApplication::primaryScreen()->size();
    if (screenSize.isValid() && size != screenSize) {
        std::fprintf(stderr, "%s: the display is %d x %d, not %d x %d (run it on xvfb-run -a -s"
                     " \"-screen 0 %dx%dx24\")\n", tool, size.width(), size.height(), screenSize.width(),
                     screenSize.height(), screenSize.width(), screenSize.height());
        return false;
    }
    return true;
}
