// The race's letters are pieces of one sheet: each piece holds all of its letter's ink and as
// little of the clear cell around it as keeps every pixel reading the texel it read before.
#include "race/raceparts.h"
#include "overlay/rimmedglyphs.h"

#include <QApplication>
#include <QtTest>

#include <cmath>

class RimmedGlyphsTest : public QObject
{
    Q_OBJECT

private slots:
    void inkedPartCutsWholeClearPixels_data();
    void inkedPartCutsWholeClearPixels();
    void everyInkedPixelIsInItsLettersPiece_data();
    void everyInkedPixelIsInItsLettersPiece();
};

void RimmedGlyphsTest::inkedPartCutsWholeClearPixels_data()
{
    QTest::addColumn<QRectF>("cell");
    QTest::addColumn<QRect>("ink");
    QTest::addColumn<QRectF>("expected");

    // Ink in the cell's middle: one clear pixel kept around it.
    QTest::newRow("ink inside") << QRectF(0, 0, 20, 30) << QRect(8, 10, 4, 5) << QRectF(7, 9, 6, 7);
    // Ink on the cell's edges: nothing to cut there.
    QTest::newRow("ink on the edges") << QRectF(20, 0, 20, 30) << QRect(20, 0, 3, 30) << QRectF(20, 0, 4, 30);
    QTest::newRow("ink a pixel from the edge") << QRectF(0, 0, 20, 30) << QRect(1, 1, 18, 28) << QRectF(0, 0, 20, 30);
    // A cell that starts between pixels stays whole along that side.
    QTest::newRow("cell between pixels across") << QRectF(20.5, 0, 20, 30) << QRect(28, 10, 3, 5)
                                                << QRectF(20.5, 9, 20, 7);
    QTest::newRow("cell between pixels down") << QRectF(0, 30.5, 20, 30) << QRect(8, 40, 4, 5)
                                              << QRectF(7, 30.5, 6, 30);
    // The blank has no ink and no piece.
    QTest::newRow("blank") << QRectF(20, 30, 20, 30) << QRect() << QRectF(20, 30, 0, 0);
}

void RimmedGlyphsTest::inkedPartCutsWholeClearPixels()
{
    QFETCH(QRectF, cell);
    QFETCH(QRect, ink);
    QFETCH(QRectF, expected);
    QImage sheet(64, 64, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::transparent);
    // Ink of a neighbouring cell, touching this one, is not this cell's.
    sheet.setPixelColor(int(std::floor(cell.right())) + 1, int(cell.top()) + 2, Qt::black);
    for (int y = ink.top(); y <= ink.bottom(); ++y)
        for (int x = ink.left(); x <= ink.right(); ++x)
            sheet.setPixelColor(x, y, QColor(255, 255, 255, x == ink.left() ? 1 : 255));
    QCOMPARE(inkedPart(sheet, cell), expected);
}

void RimmedGlyphsTest::everyInkedPixelIsInItsLettersPiece_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("1") << 1.0;
    QTest::newRow("1.5") << 1.5;
    QTest::newRow("2") << 2.0;
}

void RimmedGlyphsTest::everyInkedPixelIsInItsLettersPiece()
{
    QFETCH(qreal, ratio);
    const RimmedSheet sheet = drawRimmedSheet(raceFigureFont(QApplication::font()), Qt::black, ratio);
    QVERIFY(!sheet.image.isNull());
    // The cells lie in rows of sixteen, all of one size; the pieces cut from them only by
    // whole pixels, so each piece starts at its cell's fraction of a pixel.
    const qreal cellWidth = sheet.image.width() / 16.0;
    const int rows = (RimmedSheet::last - RimmedSheet::first) / 16 + 1;
    const qreal cellHeight = sheet.image.height() / qreal(rows);
    qreal piecesArea = 0;
    for (const RimmedSheet::Glyph &glyph : sheet.glyphs) {
        QCOMPARE(glyph.offset.x(), std::floor(glyph.offset.x()));
        QCOMPARE(glyph.offset.y(), std::floor(glyph.offset.y()));
        piecesArea += glyph.source.width() * glyph.source.height();
    }
    int lost = 0;
    for (int y = 0; y < sheet.image.height(); ++y)
        for (int x = 0; x < sheet.image.width(); ++x) {
            if (qAlpha(sheet.image.pixel(x, y)) == 0)
                continue;
            const QPointF centre(x + 0.5, y + 0.5);
            bool held = false;
            for (const RimmedSheet::Glyph &glyph : sheet.glyphs)
                held = held || glyph.source.contains(centre);
            lost += held ? 0 : 1;
        }
    QCOMPARE(lost, 0);
    // The point of the pieces: far less to blend over the race than the whole cells.
    const qreal cellsArea = cellWidth * cellHeight * sheet.glyphs.size();
    qInfo("ratio %.1f: pieces %.0f of the cells' %.0f pixels", ratio, piecesArea, cellsArea);
    QVERIFY(piecesArea < 0.8 * cellsArea);
}

QTEST_MAIN(RimmedGlyphsTest)
#include "test_rimmedglyphs.moc"
