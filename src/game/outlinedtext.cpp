#include "game/outlinedtext.h"

#include <QPainter>
#include <QPainterPath>

void drawOutlinedText(QPainter &painter, const QPointF &place, const QString &text, const QColor &ink)
{
    // The letters' own outlines, stroked wide in the rim's colour and filled with the ink
    // inside it. (The GL painter's glyph text cannot follow its own rim: drawn straight
    // after another pen's text or stroke, it keeps that pen's colour.)
    QPainterPath letters;
    letters.addText(place, painter.font(), text);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(letters, QPen(textRim, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(letters, ink.isValid() ? QBrush(ink) : painter.pen().brush());
    painter.restore();
}
