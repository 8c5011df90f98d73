#include "ui/menupicture.h"

#include <QImage>

QRectF menuPicturePlace(QSizeF picture, QSizeF screen)
{
    if (picture.isEmpty() || screen.isEmpty())
        return QRectF(QPointF(0, 0), screen);
    const double height = screen.width() * picture.height() / picture.width();
    return QRectF(0, (screen.height() - height) / 2, screen.width(), height);
}

QColor pictureEdgeColour(const QImage &picture, bool top)
{
    if (picture.isNull())
        return QColor(Qt::black);
    const int y = top ? 0 : picture.height() - 1;
    qint64 red = 0, green = 0, blue = 0;
    for (int x = 0; x < picture.width(); ++x) {
        const QRgb pixel = picture.pixel(x, y);
        red += qRed(pixel);
        green += qGreen(pixel);
        blue += qBlue(pixel);
    }
    const int n = picture.width();
    return QColor(int(red / n), int(green / n), int(blue / n));
}
