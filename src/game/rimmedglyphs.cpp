#include "game/rimmedglyphs.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>

#include <cmath>

RimmedGlyphs::RimmedGlyphs(const QFont &font, const QColor &ink) : letterFont(font), ink(ink)
{
}

RimmedSheet drawRimmedSheet(const QFont &font, const QColor &ink, qreal pixelRatio)
{
    constexpr int first = RimmedSheet::first, last = RimmedSheet::last, margin = RimmedSheet::margin;
    RimmedSheet drawn;
    drawn.font = font;
    drawn.ink = ink;
    drawn.pixelRatio = pixelRatio;
    const QFontMetricsF metrics(font);
    drawn.ascent = metrics.ascent();
    const qreal cellHeight = std::ceil(metrics.height()) + 2 * margin;
    // Sixteen letters a row.
    qreal widest = 0;
    for (int c = first; c <= last; ++c)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(c)));
    const qreal cellWidth = std::ceil(widest) + 2 * margin;
    const int columns = 16, rows = (last - first) / columns + 1;
    QImage image(int(std::ceil(cellWidth * columns * pixelRatio)), int(std::ceil(cellHeight * rows * pixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(pixelRatio, pixelRatio);
    for (int c = first; c <= last; ++c) {
        const int i = c - first;
        const QPointF cell((i % columns) * cellWidth, (i / columns) * cellHeight);
        QPainterPath letter;
        letter.addText(cell + QPointF(margin, margin + drawn.ascent), font, QString(QChar(c)));
        p.strokePath(letter, QPen(textRim, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.fillPath(letter, ink);
        drawn.glyphs[size_t(i)].source = QRectF(cell * pixelRatio, QSizeF(cellWidth, cellHeight) * pixelRatio);
        drawn.glyphs[size_t(i)].advance = metrics.horizontalAdvance(QChar(c));
    }
    p.end();
    drawn.image = std::move(image);
    return drawn;
}

void RimmedGlyphs::build(qreal pixelRatio)
{
    useSheet(drawRimmedSheet(letterFont, ink, pixelRatio));
}

void RimmedGlyphs::useSheet(RimmedSheet drawn)
{
    if (drawn.font != letterFont || drawn.ink != ink || drawn.image.isNull())
        return;
    glyphs = drawn.glyphs;
    ascent = drawn.ascent;
    sheet = QPixmap::fromImage(std::move(drawn.image));
    sheetRatio = drawn.pixelRatio;
}

void RimmedGlyphs::draw(QPainter &painter, const QPointF &place, const QString &text, qreal pixelRatio)
{
    if (sheet.isNull() || sheetRatio != pixelRatio)
        build(pixelRatio);
    pieces.clear();
    // Each letter's cell starts on a whole pixel of the display, as the sheet was drawn.
    qreal x = place.x();
    const qreal top = std::round((place.y() - ascent - margin) * pixelRatio) / pixelRatio;
    for (const QChar c : text) {
        const int code = c.unicode();
        if (code < first || code > last)
            continue;
        const Glyph &glyph = glyphs[size_t(code - first)];
        const qreal left = std::round((x - margin) * pixelRatio) / pixelRatio;
        const QRectF &s = glyph.source;
        pieces.push_back(QPainter::PixmapFragment::create(
            QPointF(left + s.width() / pixelRatio / 2, top + s.height() / pixelRatio / 2), s, 1 / pixelRatio,
            1 / pixelRatio));
        x += glyph.advance;
    }
    if (!pieces.empty())
        painter.drawPixmapFragments(pieces.data(), int(pieces.size()), sheet);
}

qreal RimmedGlyphs::width(const QString &text) const
{
    const QFontMetricsF metrics(letterFont);
    qreal x = 0;
    for (const QChar c : text)
        if (c.unicode() >= first && c.unicode() <= last)
            x += metrics.horizontalAdvance(c);
    return x;
}
