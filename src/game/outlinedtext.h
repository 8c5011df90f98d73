#pragma once

// A race text that reads over any ground: its letters in their own ink inside a light rim
// one design pixel wide, so black letters stand out from the navy sky, dark asphalt and the
// chequered start alike.
#include <QColor>
#include <QPointF>
#include <QString>

class QPainter;

const QColor textRim(255, 255, 255);
// The captions' grey over the bottom figures.
const QColor captionInk(70, 70, 70);

// Draws `text` with its baseline starting at `place` in the painter's font, in `ink` (the
// painter's own pen when invalid) over the rim.
void drawOutlinedText(QPainter &painter, const QPointF &place, const QString &text, const QColor &ink = QColor());
