/*
 * Draws text with a rim around each letter, either from a sheet of ready-made letters or by
 * stroking outlines on the spot. A sheet is painted cell by cell, then each glyph's source is cut
 * down to its ink. RimmedGlyphs takes such a sheet from its caller or builds one in draw(), and
 * turns a text into one batch of pixmap pieces. Sheet coordinates are in sheet pixels and text
 * places in the painter's units, so the pixel ratio converts between them.
 */
#include "overlay/rimmedglyphs.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

RimmedGlyphs::RimmedGlyphs(const QFont &font, const QColor &ink) : letterFont(font), ink(ink)
{
}

QRectF inkedPart(const QImage &sheet, const QRectF &cell)
{
    const bool argb = sheet.format() == QImage::Format_ARGB32_Premultiplied || sheet.format() == QImage::Format_ARGB32;
    const QImage image = argb ? sheet : sheet.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int columnFrom = std::max(0, int(std::floor(cell.left())));
    const int columnTo = std::min(image.width(), int(std::ceil(cell.right())));
    const int rowFrom = std::max(0, int(std::floor(cell.top())));
    const int rowTo = std::min(image.height(), int(std::ceil(cell.bottom())));
    // The bounds start inside out, so a cell without ink leaves right below left, which the test
    // after the loops relies on.
    int left = columnTo, right = columnFrom - 1, top = rowTo, bottom = rowFrom - 1;
    for (int y = rowFrom; y < rowTo; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = columnFrom; x < columnTo; ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < left)
        return QRectF(cell.topLeft(), QSizeF(0, 0));
    // Whole pixels of the cell that lie wholly outside the ink and its clear rim.
    auto cut = [](qreal room, qreal start) {
        // One clear pixel is kept: with 5 clear columns before the ink, 4 are cut. Ink at the very
        // edge gives -1, held at 0.
        return start == std::floor(start) ? std::max(0.0, std::floor(room) - 1.0) : 0.0;
    };
    const qreal cutLeft = cut(left - cell.left(), cell.left());
    // The far sides also test the cell's start, since that is what sets where the piece's pixels
    // fall on the texels.
    const qreal cutRight = cut(cell.right() - (right + 1), cell.left());
    const qreal cutTop = cut(top - cell.top(), cell.top());
    const qreal cutBottom = cut(cell.bottom() - (bottom + 1), cell.top());
    return QRectF(cell.left() + cutLeft, cell.top() + cutTop, cell.width() - cutLeft - cutRight,
                  cell.height() - cutTop - cutBottom);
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
    // Characters 32 to 126 make 94 / 16 + 1 = 6 rows; "A" (65) has index 33 and so stands in row
    // 2, column 1, counted from 0.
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
        // The 3-wide pen reaches 1.5 outside the outline, within the margin of 2. The fill comes
        // second to cover the rim's inner half.
        p.strokePath(letter, QPen(textRim, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.fillPath(letter, ink);
        drawn.glyphs[size_t(i)].source = QRectF(cell * pixelRatio, QSizeF(cellWidth, cellHeight) * pixelRatio);
        drawn.glyphs[size_t(i)].advance = metrics.horizontalAdvance(QChar(c));
    }
    // Painting has to end before the image is scanned and moved out.
    p.end();
    for (RimmedSheet::Glyph &glyph : drawn.glyphs) {
        const QRectF inked = inkedPart(image, glyph.source);
        // The offset must be taken while source is still the whole cell; the next line overwrites
        // it.
        glyph.offset = inked.topLeft() - glyph.source.topLeft();
        glyph.source = inked;
    }
    drawn.image = std::move(image);
    return drawn;
}

void drawRimmedText(QPainter &painter, const QPointF &place, const QString &text, const QFont &font,
                    const QColor &ink)
{
    QPainterPath letters;
    letters.addText(place, font, text);
    // Save and restore keep the antialiasing hint from leaking into the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(letters, QPen(textRim, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(letters, ink);
    painter.restore();
}

void RimmedGlyphs::build(qreal pixelRatio)
{
    useSheet(drawRimmedSheet(letterFont, ink, pixelRatio));
}

void RimmedGlyphs::useSheet(RimmedSheet drawn)
{
    // The pixel ratio is not compared here: a sheet of another ratio is taken, but the next draw()
    // at a different ratio replaces it.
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
        // Only the drawn position is rounded, while x keeps its fraction, so rounding errors do
        // not add up along the text. At a ratio of 2, x = 20.3 gives 18.3 * 2 = 36.6, rounded to
        // 37, thus 18.5.
        const qreal left = std::round((x - margin) * pixelRatio) / pixelRatio;
        const QRectF &s = glyph.source;
        // The advance comes before the empty test, so a blank still moves the next letter on
        // though it draws nothing.
        x += glyph.advance;
        if (s.isEmpty())
            continue;
        // The piece's centre, from the cell's corner: the ink lies whole pixels into the cell.
        const QPointF corner(left + glyph.offset.x() / pixelRatio, top + glyph.offset.y() / pixelRatio);
        // A fragment is placed by its centre, and the scale of 1 / pixelRatio brings sheet pixels
        // back to the painter's units.
        pieces.push_back(QPainter::PixmapFragment::create(
            corner + QPointF(s.width() / pixelRatio / 2, s.height() / pixelRatio / 2), s, 1 / pixelRatio,
            1 / pixelRatio));
    }
    if (!pieces.empty())
        painter.drawPixmapFragments(pieces.data(), int(pieces.size()), sheet);
}

qreal RimmedGlyphs::width(const QString &text) const
{
    // Measured from the font with the same advances and the same skipped characters as draw(), so
    // it holds before there is a sheet.
    const QFontMetricsF metrics(letterFont);
    qreal x = 0;
    for (const QChar c : text)
        if (c.unicode() >= first && c.unicode() <= last)
            x += metrics.horizontalAdvance(c);
    return x;
}
