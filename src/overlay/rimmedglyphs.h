#pragma once

// The race's texts as the player sees them, black (or grey) letters inside a white rim, drawn
// from a sheet of ready-made letters: each printable character of one font is drawn once,
// rim and all, with the raster painter's smooth edges, and a text is then one batch of
// pieces of that sheet. Stroking the letters' outlines on every frame cost the GL painter
// more than the rest of the race's texts and map together.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <vector>

// The rim round every letter.
const QColor textRim(255, 255, 255);

// Each printable character of one font drawn once, rim and all, in cells of one picture, and
// where each letter's ink lies in its cell: a text's pieces cover only that, since most of a
// cell is clear and the GL painter blends every pixel of a piece over the race. Drawing the
// letters is most of what they cost a race's start; it needs neither the GUI thread nor a GL
// context, so a sheet can be drawn ahead, on any thread.
struct RimmedSheet
{
    static constexpr int first = 32, last = 126;
    static constexpr int margin = 2;  // room for the rim around each letter

    struct Glyph
    {
        QRectF source;  // in the sheet's pixels: the letter's inked part of its cell
        QPointF offset; // from the cell's corner to the source's, in the sheet's pixels
        qreal advance = 0;
    };

    QFont font;
    QColor ink;
    qreal pixelRatio = 0;
    QImage image;
    std::array<Glyph, last - first + 1> glyphs;
    qreal ascent = 0;
};

RimmedSheet drawRimmedSheet(const QFont &font, const QColor &ink, qreal pixelRatio);

// The part of `cell` (a letter's cell in `sheet`, in the sheet's pixels) that holds all of its
// ink with one clear pixel around it, cut from the cell's edges by whole pixels only, and only
// along a side where the cell starts on a whole pixel: there each pixel of the piece reads a
// texel at its centre, the same one it read from the whole cell, and a pixel left outside
// would have read a clear one. A cell that starts between pixels (at a pixel ratio of 1.5,
// say) has its pixels read on the texels' very edges, where a piece of another size could read
// the neighbour; it stays whole along that side. An empty cell (the blank) gives an empty part
// at the cell's corner.
QRectF inkedPart(const QImage &sheet, const QRectF &cell);

// Any text at all (a minus sign the sheet lacks), rimmed as the sheet's letters are, its
// outlines stroked as it is drawn: for a short text shown for a few seconds.
void drawRimmedText(QPainter &painter, const QPointF &place, const QString &text, const QFont &font,
                    const QColor &ink);

class RimmedGlyphs
{
public:
    RimmedGlyphs(const QFont &font, const QColor &ink);

    // `text` with its baseline starting at `place`, each letter where the painter's own text
    // would put it (advances without kerning; the race's texts are figures and short words).
    void draw(QPainter &painter, const QPointF &place, const QString &text, qreal pixelRatio);

    // How far `text` reaches from its start, as drawn.
    qreal width(const QString &text) const;

    // A sheet drawn ahead, taken if it is of these letters; one of another font or ink is
    // passed over, and the letters draw their own sheet when first written.
    void useSheet(RimmedSheet drawn);

private:
    void build(qreal pixelRatio);

    using Glyph = RimmedSheet::Glyph;
    static constexpr int first = RimmedSheet::first, last = RimmedSheet::last;
    static constexpr int margin = RimmedSheet::margin;

    QFont letterFont;
    QColor ink;
    QPixmap sheet;
    qreal sheetRatio = 0;
    std::array<Glyph, last - first + 1> glyphs;
    qreal ascent = 0;
    std::vector<QPainter::PixmapFragment> pieces;  // kept, so a frame allocates nothing
};
