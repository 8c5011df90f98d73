#pragma once

// The race's texts as the player sees them, black (or grey) letters inside a white rim, drawn
// from a sheet of ready-made letters: each printable character of one font is drawn once,
// rim and all, with the raster painter's smooth edges, and a text is then one batch of
// pieces of that sheet. Stroking the letters' outlines on every frame cost the GL painter
// more than the rest of the race's texts and map together.
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <vector>

// The rim round every letter.
const QColor textRim(255, 255, 255);

class RimmedGlyphs
{
public:
    RimmedGlyphs(const QFont &font, const QColor &ink);

    // `text` with its baseline starting at `place`, each letter where the painter's own text
    // would put it (advances without kerning; the race's texts are figures and short words).
    void draw(QPainter &painter, const QPointF &place, const QString &text, qreal pixelRatio);

    // How far `text` reaches from its start, as drawn.
    qreal width(const QString &text) const;

private:
    void build(qreal pixelRatio);

    struct Glyph
    {
        QRectF source;  // in the sheet's pixels
        qreal advance = 0;
    };
    static constexpr int first = 32, last = 126;
    static constexpr int margin = 2;  // room for the rim around each letter

    QFont letterFont;
    QColor ink;
    QPixmap sheet;
    qreal sheetRatio = 0;
    std::array<Glyph, last - first + 1> glyphs;
    qreal ascent = 0;
    std::vector<QPainter::PixmapFragment> pieces;  // kept, so a frame allocates nothing
};
