#include "overlay/raceoverlay.h"

#include "overlay/pausescreen.h"
#include "overlay/racemap.h"
#include "overlay/racetexts.h"
#include "overlay/recordtexts.h"
#include "overlay/splittexts.h"
#include "overlay/touchlayout.h"
#include "world/laptiming.h"
#include "world/trackinfo.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>

#include <algorithm>

RaceOverlay::RaceOverlay(const QFont &figureFont, const QFont &captionFont, const TrackInfo *track)
    : figureGlyphs(figureFont, Qt::black), captionGlyphs(captionFont, captionInk), figureFont(figureFont),
      countSign(figureFont), pauseTitleFont(figureFont), pauseFont(figureFont)
{
    pauseFont.setPixelSize(raceTextPixelSize * 3 / 4);
    if (track)
        raceMap = std::make_unique<RaceMap>(*track);
}

RaceOverlay::~RaceOverlay() = default;

void RaceOverlay::useSheets(RimmedSheet figures, RimmedSheet captions)
{
    figureGlyphs.useSheet(std::move(figures));
    captionGlyphs.useSheet(std::move(captions));
}

void RaceOverlay::countFrame(qint64 now)
{
    if (framesCounted % 100 == 0) {
        frameClock.start(now);
        framesCounted = 0;
    }
    framesCounted += 1;
}

void RaceOverlay::draw(QPainter &painter, const OverlayFrame &frame)
{
    drawMap(painter, frame);
    drawTexts(painter, frame);
    drawTouchControls(painter, frame);
    drawPauseScreen(painter, frame);
}

void RaceOverlay::drawMap(QPainter &painter, const OverlayFrame &frame)
{
    if (textsShown != RaceTexts::all || !showsMap || !raceMap)
        return;
    raceMap->draw(painter, frame.viewSize, frame.pixelRatio, frame.chassis, frame.gates);
}

// The three texts of the handset's race, and around them the speed, the laps driven, the
// captions and the count at the start, each in a light rim. A baseline frame writes the
// three alone, plain.
void RaceOverlay::drawTexts(QPainter &painter, const OverlayFrame &frame)
{
    rateShown = frameRate(framesCounted, frameClock.elapsedMs(frame.now), rateShown);
    if (textsShown == RaceTexts::none)
        return;
    const bool all = textsShown == RaceTexts::all;
    const qreal ratio = frame.pixelRatio;
    auto write = [&](const QPointF &place, const QString &text) {
        if (all)
            figureGlyphs.draw(painter, place, text, ratio);
        else
            painter.drawText(place, text);
    };
    const int h = frame.viewSize.height();
    write(frameRateTextPlace, frameRateText(rateShown));
    write(lapTextPlace(h), lapTimeText(frame.lapMs));
    write(bestLapTextPlace(h), bestLapText(frame.bestLapMs));
    if (!all)
        return;
    const QString speed = speedText(frame.speedKmh);
    write(speedTextPlace(frame.viewSize.width(), qRound(figureGlyphs.width(speed))), speed);
    write(lapCountTextPlace(h), QString::number(frame.lapsCompleted));
    captionGlyphs.draw(painter, labelPlace(lapTextPlace(h)), tr("lap"), ratio);
    captionGlyphs.draw(painter, labelPlace(bestLapTextPlace(h)), tr("best"), ratio);
    captionGlyphs.draw(painter, labelPlace(lapCountTextPlace(h)), tr("laps"), ratio);
    drawRecordText(painter, frame);
    drawGateTexts(painter, frame);
    countSign.draw(painter, frame.viewSize, ratio, frame.countText);
}

// The split at the gate just passed over the lap clock, green or red; while the lap stands
// missed, "gate missed" under the map, in the captions' letters.
void RaceOverlay::drawGateTexts(QPainter &painter, const OverlayFrame &frame)
{
    if (frame.splitMs)
        drawRimmedText(painter, splitTextPlace(frame.viewSize.height()), splitText(*frame.splitMs), figureFont,
                       splitInk(*frame.splitMs));
    if (!frame.lapMissed)
        return;
    const QString missed = tr("gate missed");
    captionGlyphs.draw(painter, gateMissedTextPlace(frame.viewSize, qRound(captionGlyphs.width(missed))), missed,
                       frame.pixelRatio);
}

// With the race's full texts: the record in its column under its caption, and a new one
// announced across the picture.
void RaceOverlay::drawRecordText(QPainter &painter, const OverlayFrame &frame)
{
    if (!frame.recordMs || textsShown != RaceTexts::all)
        return;
    const qreal ratio = frame.pixelRatio;
    const QPointF place = recordTextPlace(frame.viewSize.height());
    figureGlyphs.draw(painter, place, lapRecordText(frame.recordMs), ratio);
    if (frame.newRecordAnnounced) {
        const QString announced = newRecordText(*frame.recordMs);
        figureGlyphs.draw(painter, newRecordTextPlace(frame.viewSize, qRound(figureGlyphs.width(announced))),
                          announced, ratio);
    }
    captionGlyphs.draw(painter, labelPlace(place), tr("record"), ratio);
}

namespace {

// An arrow pointing up, down, left or right in the middle of a control's place.
QPainterPath arrow(const QRectF &place, double dx, double dy)
{
    const QPointF c = place.center();
    const double r = place.width() * 0.28;
    const QPointF tip(c.x() + dx * r, c.y() + dy * r);
    const QPointF side(-dy * r * 0.9, dx * r * 0.9);
    const QPointF back(c.x() - dx * r * 0.7, c.y() - dy * r * 0.7);
    QPainterPath path;
    path.moveTo(tip);
    path.lineTo(back + side);
    path.lineTo(back - side);
    path.closeSubpath();
    return path;
}

// The fresh start's mark: a ring turning back on itself, its arrowhead at the top, as a
// player knows it from every "again" button.
void drawRestartMark(QPainter &painter, const QRectF &place)
{
    const QPointF c = place.center();
    const double r = place.width() * 0.24;
    const QRectF ring(c.x() - r, c.y() - r, 2 * r, 2 * r);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 120), place.width() * 0.08, Qt::SolidLine, Qt::FlatCap));
    // From the top, round the left and the bottom, to the upper right.
    painter.drawArc(ring, 90 * 16, 300 * 16);
    painter.restore();
    const double a = r * 0.45;
    QPainterPath head;
    head.moveTo(c.x() + a * 1.1, c.y() - r);
    head.lineTo(c.x() - a * 0.2, c.y() - r - a);
    head.lineTo(c.x() - a * 0.2, c.y() - r + a);
    head.closeSubpath();
    painter.drawPath(head);
}

} // namespace

// Half-transparent over the race, a held control lighter than the others, so the road
// shows through and the thumb sees what it holds.
void RaceOverlay::drawTouchControls(QPainter &painter, const OverlayFrame &frame)
{
    if (!frame.touchControlsShown)
        return;
    const TouchLayout layout = touchLayout(frame.viewSize, frame.keysSteer);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const PlacedControl &placed : placedControls(layout)) {
        if (placed.place.isEmpty())
            continue;
        const bool held = frame.touchHeld.test(controlBit(placed.control));
        painter.setPen(QPen(QColor(0, 0, 0, 110), 2));
        painter.setBrush(QColor(255, 255, 255, held ? 150 : 80));
        painter.drawRoundedRect(placed.place, 14, 14);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 120));
        switch (placed.control) {
        case Control::Pause: {
            // Two bars, as on every player's pause button.
            const QPointF c = placed.place.center();
            const double bar = placed.place.width() * 0.12, tall = placed.place.height() * 0.44;
            painter.drawRect(QRectF(c.x() - 2 * bar, c.y() - tall / 2, bar, tall));
            painter.drawRect(QRectF(c.x() + bar, c.y() - tall / 2, bar, tall));
            break;
        }
        case Control::Forward: painter.drawPath(arrow(placed.place, 0, -1)); break;
        case Control::Back: painter.drawPath(arrow(placed.place, 0, 1)); break;
        case Control::SteerLeft: painter.drawPath(arrow(placed.place, -1, 0)); break;
        case Control::SteerRight: painter.drawPath(arrow(placed.place, 1, 0)); break;
        case Control::Restart: drawRestartMark(painter, placed.place); break;
        default:
            painter.setPen(QColor(0, 0, 0, 160));
            painter.drawText(placed.place, Qt::AlignCenter,
                             placed.control == Control::Reset ? QStringLiteral("r") : QStringLiteral("u"));
            break;
        }
    }
    painter.restore();
}

// A pale panel over the held picture: "Paused" large, under it how to go on or leave, then the
// race's laps, in two columns where one does not fit. Its texts are the painter's own, dark on
// the pale panel, which needs no rims; they are drawn once a pause, not every frame.
void RaceOverlay::drawPauseScreen(QPainter &painter, const OverlayFrame &frame)
{
    if (!frame.paused)
        return;
    const QRectF panel = pausePanel(QSizeF(frame.viewSize));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 0, 110), 2));
    painter.setBrush(QColor(255, 255, 255, 190));
    painter.drawRoundedRect(panel, 14, 14);

    const QFontMetricsF lines(pauseFont);
    const double lineHeight = lines.height() + 3;
    double y = panel.top() + 10;
    auto centred = [&](const QString &line) {
        painter.drawText(QRectF(panel.left(), y, panel.width(), lineHeight), Qt::AlignCenter, line);
        y += lineHeight;
    };
    painter.setPen(Qt::black);
    painter.setFont(pauseTitleFont);
    const double titleHeight = QFontMetricsF(pauseTitleFont).height() + 6;
    painter.drawText(QRectF(panel.left(), y, panel.width(), titleHeight), Qt::AlignCenter, pausedTitle());
    y += titleHeight;
    painter.setFont(pauseFont);
    painter.setPen(captionInk);
    for (const QString &hint : pauseHints(frame.controllerPlugged, frame.touchControlsShown))
        centred(hint);
    if (!frame.lapLines.isEmpty()) {
        y += lineHeight / 2;
        painter.setPen(Qt::black);
        centred(frame.lapLines.first());
        const int laps = frame.lapLines.size() - 1;
        const int rowsRoom = std::max(1, int((panel.bottom() - 6 - y) / lineHeight));
        const int columns = laps > rowsRoom ? 2 : 1;
        const int rows = std::max(1, (laps + columns - 1) / columns);
        const double columnWidth = panel.width() / columns;
        for (int i = 0; i < laps; ++i) {
            const QRectF place(panel.left() + columnWidth * (i / rows), y + (i % rows) * lineHeight, columnWidth,
                               lineHeight);
            painter.drawText(place, Qt::AlignCenter, frame.lapLines[i + 1]);
        }
    }
    painter.restore();
}
