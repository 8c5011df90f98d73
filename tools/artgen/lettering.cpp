/*
 * Spells TARVOLA as one vector path. Each letter helper appends its outlines to the shared path at
 * pen position x and returns the letter's width, which titleOutline adds to x with a gap before
 * placing the next letter. Layout is done one unit tall with y growing downwards, and only the
 * finished path is scaled to the height asked for. The holes in A, R and O depend on the odd-even
 * rule set on that shared path.
 */
#include "lettering.h"

#include <QPolygonF>

namespace {

// Each letter in a box one unit tall; strokes are `w` wide. Counters are cut out by the
// odd-even fill of the combined path.
constexpr double w = 0.26;

QPolygonF polygon(std::initializer_list<QPointF> points) { return QPolygonF(QVector<QPointF>(points)); }

double letterT(QPainterPath &path, double x)
{
    path.addPolygon(polygon({{x, 0}, {x + 0.8, 0}, {x + 0.8, w}, {x + 0.4 + w / 2, w}, {x + 0.4 + w / 2, 1},
                             {x + 0.4 - w / 2, 1}, {x + 0.4 - w / 2, w}, {x, w}}));
    // addPolygon leaves the outline open; closing it lets a pen stroke run along the last edge
    // too.
    path.closeSubpath();
    return 0.8;
}

double letterA(QPainterPath &path, double x)
{
    path.addPolygon(polygon({{x + 0.3, 0}, {x + 0.56, 0}, {x + 0.86, 1}, {x + 0.6, 1}, {x + 0.54, 0.78},
                             {x + 0.32, 0.78}, {x + 0.26, 1}, {x, 1}}));
    path.closeSubpath();
    path.addPolygon(polygon({{x + 0.43, 0.3}, {x + 0.49, 0.56}, {x + 0.37, 0.56}}));
    path.closeSubpath();
    return 0.86;
}

double letterR(QPainterPath &path, double x)
{
    QPainterPath outer;
    outer.moveTo(x, 0);
    outer.lineTo(x + 0.5, 0);
    // The bowl starts at the top centre of its box, (x + 0.5, 0), and sweeps clockwise to the
    // bottom, (x + 0.5, 0.6). Its rightmost point, 0.5 + 0.28, is the 0.78 returned as the width.
    outer.arcTo(QRectF(x + 0.5 - 0.28, 0, 0.56, 0.6), 90, -180);
    outer.lineTo(x + 0.76, 1);
    outer.lineTo(x + 0.48, 1);
    outer.lineTo(x + 0.3, 0.62);
    outer.lineTo(x + w, 0.62);
    outer.lineTo(x + w, 1);
    outer.lineTo(x, 1);
    outer.closeSubpath();
    path.addPath(outer);
    QPainterPath counter;
    counter.moveTo(x + w, 0.22);
    counter.lineTo(x + 0.48, 0.22);
    counter.arcTo(QRectF(x + 0.48 - 0.08, 0.22, 0.16, 0.18), 90, -180);
    counter.lineTo(x + w, 0.4);
    counter.closeSubpath();
    path.addPath(counter);
    return 0.78;
}

double letterV(QPainterPath &path, double x)
{
    path.addPolygon(polygon({{x, 0}, {x + 0.27, 0}, {x + 0.43, 0.66}, {x + 0.59, 0}, {x + 0.86, 0},
                             {x + 0.56, 1}, {x + 0.3, 1}}));
    path.closeSubpath();
    return 0.86;
}

double letterO(QPainterPath &path, double x)
{
    path.addRoundedRect(QRectF(x, 0, 0.82, 1), 0.3, 0.3);
    path.addRoundedRect(QRectF(x + w, w, 0.82 - 2 * w, 1 - 2 * w), 0.1, 0.1);
    return 0.82;
}

double letterL(QPainterPath &path, double x)
{
    path.addPolygon(polygon({{x, 0}, {x + w, 0}, {x + w, 1 - w}, {x + 0.68, 1 - w}, {x + 0.68, 1}, {x, 1}}));
    path.closeSubpath();
    return 0.68;
}

} // namespace

QPainterPath titleOutline(double capHeight)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    const double gap = 0.1;
    double x = 0;
    // Some pairs are set tighter than the full gap: T moves the pen 0.8 + 0.1 - 0.06 = 0.84.
    x += letterT(path, x) + gap - 0.06;
    x += letterA(path, x) + gap;
    x += letterR(path, x) + gap;
    x += letterV(path, x) + gap - 0.04;
    x += letterO(path, x) + gap;
    x += letterL(path, x) + gap - 0.04;
    letterA(path, x);
    QTransform scale;
    scale.scale(capHeight, capHeight);
    return scale.map(path);
}
