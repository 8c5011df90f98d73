/*
 * Draws the count's words as rimmed pictures and copies the one that is wanted to the middle of
 * the view. drawCountWords makes the pictures, either ahead of time and handed in through
 * useWords, or from within draw when those held don't suit the view. draw turns them into pixmaps
 * on first use, and the two lists must stay in step, as a word's index also picks its pixmap.
 */
#include "overlay/countsign.h"

#include "overlay/rimmedglyphs.h"
#include "world/countdown.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

int countPixelSize(const QFont &font, int viewHeight)
{
    // Measured at 100 pixels to get the capitals' share of the font size. With capitals 72 high
    // the share is 0.72, so a view 720 high needs 144 / 0.72 = 200 pixels. The floor of 0.1 keeps
    // a font reporting no capital height from dividing by zero.
    QFont measured = font;
    measured.setPixelSize(100);
    const qreal capShare = std::max(QFontMetricsF(measured).capHeight() / 100.0, 0.1);
    return std::max(1, int(std::lround(viewHeight / 5.0 / capShare)));
}

CountWords drawCountWords(const QFont &font, int viewHeight, qreal pixelRatio)
{
    CountWords drawn;
    drawn.font = font;
    drawn.viewHeight = viewHeight;
    drawn.pixelRatio = pixelRatio;
    QFont large = font;
    large.setPixelSize(countPixelSize(font, viewHeight));
    drawn.capHeight = QFontMetricsF(large).capHeight();
    // The rim keeps the other texts' share of the letters' size: theirs, 1.5 pixels out from
    // 18-pixel figures, would be lost round these.
    const qreal rim = std::max(1.5, large.pixelSize() / 24.0);
    for (CountPhase phase : {CountPhase::Three, CountPhase::Two, CountPhase::One, CountPhase::Go}) {
        const QString text = countText(phase);
        QPainterPath path;
        path.addText(QPointF(0, 0), large, text);
        // Half of the stroke of 2 * rim falls outside the outline, so the picture grows by one rim
        // on each side.
        const QRectF bounds = path.boundingRect().adjusted(-rim, -rim, rim, rim);
        QImage image(int(std::ceil(bounds.width() * pixelRatio)), int(std::ceil(bounds.height() * pixelRatio)),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(pixelRatio, pixelRatio);
        p.translate(-bounds.topLeft());
        // The stroke goes first, so that the black fill covers its inner half.
        p.strokePath(path, QPen(textRim, 2 * rim, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.fillPath(path, Qt::black);
        p.end();
        // Set only after painting: a painter on an image that already had the ratio would apply it
        // a second time.
        image.setDevicePixelRatio(pixelRatio);
        drawn.words.push_back({text, std::move(image), bounds.topLeft(), bounds.width()});
    }
    return drawn;
}

void CountSign::useWords(CountWords words)
{
    if (words.font != base || words.words.empty())
        return;
    drawn = std::move(words);
    // Pixmaps of the former words must not outlive them; draw makes new ones.
    pictures.clear();
}

void CountSign::draw(QPainter &painter, QSize viewSize, qreal pixelRatio, const QString &text)
{
    if (text.isEmpty())
        return;
    if (drawn.viewHeight != viewSize.height() || drawn.pixelRatio != pixelRatio || drawn.words.empty())
        useWords(drawCountWords(base, viewSize.height(), pixelRatio));
    if (pictures.empty())
        for (const CountWords::Word &word : drawn.words)
            pictures.push_back(QPixmap::fromImage(word.picture));
    for (size_t i = 0; i < drawn.words.size(); ++i) {
        const CountWords::Word &word = drawn.words[i];
        if (word.text != text)
            continue;
        // The corner on a whole pixel of the display, as the other texts' letters are.
        const QPointF corner(viewSize.width() / 2.0 - word.width / 2.0,
                             viewSize.height() / 2.0 + drawn.capHeight / 2.0 + word.fromBaseline.y());
        painter.drawPixmap(QPointF(std::round(corner.x() * pixelRatio) / pixelRatio,
                                   std::round(corner.y() * pixelRatio) / pixelRatio),
                           pictures[i]);
    }
}
