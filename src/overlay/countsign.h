#pragma once

// The count at a race's start, large in the middle of the view: black figures in the white rim
// of the race's other texts, their capitals a fifth of the view's height. Each word is drawn
// once, rim and all, for the view's height and pixel ratio, and then only copied: words of
// that size stroked on every frame would cost the painter more than the rest of the race's
// texts. As the letters' sheets, the words need neither the GUI thread nor a GL context, so
// they can be drawn ahead.
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QSize>
#include <QString>

#include <vector>

class QPainter;

// The font's pixel size whose capitals stand a fifth of `viewHeight` high.
int countPixelSize(const QFont &font, int viewHeight);

// The count's words drawn for one view height and pixel ratio, from the figures' font.
struct CountWords
{
    struct Word
    {
        QString text;
        QImage picture;        // at the pixel ratio
        QPointF fromBaseline;  // the picture's corner from the text's start on its baseline
        qreal width = 0;       // the ink's width, rim and all, in the view's pixels
    };

    QFont font;  // the figures' font they were drawn from
    int viewHeight = 0;
    qreal pixelRatio = 0;
    qreal capHeight = 0;
    std::vector<Word> words;
};

// "3", "2", "1" and "go" drawn from `font` for a view `viewHeight` high.
CountWords drawCountWords(const QFont &font, int viewHeight, qreal pixelRatio);

class CountSign
{
public:
    explicit CountSign(const QFont &font) : base(font) {}

    // Words drawn ahead, taken if they are of this font; a view of another height or pixel
    // ratio draws its own when the count first shows.
    void useWords(CountWords drawn);

    // `text` in the middle of a view of `viewSize`, its capitals' middle on the view's.
    void draw(QPainter &painter, QSize viewSize, qreal pixelRatio, const QString &text);

private:
    QFont base;
    CountWords drawn;
    std::vector<QPixmap> pictures;  // the words' pictures, made for the painter once
};
