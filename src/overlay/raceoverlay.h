#pragma once

// Everything the race writes over its 3-D picture with the painter: the map in the corner,
// the texts and the touch controls, drawn from plain values of the race handed over with each
// frame. It needs neither the view nor a GL context, so any painter will do, a picture's too.
#include "controls/racecontrols.h"
#include "overlay/countsign.h"
#include "overlay/rimmedglyphs.h"
#include "world/gameclock.h"
#include "world/lapgates.h"

#include <LinearMath/btTransform.h>

#include <QCoreApplication>
#include <QFont>
#include <QSize>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QPainter;
class RaceMap;
struct TrackInfo;

// Which texts a frame writes over the race. All of them shows the map too; the specified
// three alone are plain, as a baseline; none leaves the picture.
enum class RaceTexts { all, specified, none };

// What one frame shows over the race, as the race stands at the frame's moment.
struct OverlayFrame
{
    QSize viewSize;  // in the design's pixels
    qreal pixelRatio = 1;
    qint64 now = 0;  // the race's clock, in nanoseconds: the frame rate reads it
    int lapMs = 0;
    std::optional<int> bestLapMs;
    int lapsCompleted = 0;
    float speedKmh = 0;
    std::optional<int> recordMs;  // the track's record, none while it has none or none is kept
    bool newRecordAnnounced = false;
    btTransform chassis = btTransform::getIdentity();  // where the frame shows the truck
    std::vector<GateState> gates;  // the running lap at each of the track's gates
    bool lapMissed = false;        // a gate missed: the lap will not count
    std::optional<int> splitMs;    // the lap against the record at the gate just passed, while shown
    bool touchControlsShown = false;
    bool keysSteer = false;  // the touch controls then have steering zones
    ControlSet touchHeld;  // what the touch screen's fingers hold
    QString countText;  // the count at the start: "3", "2", "1", "go", or nothing
    // A paused race: its pause screen says how to go on with what the player has in hand, and
    // lists the race's laps.
    bool paused = false;
    bool controllerPlugged = false;
    QStringList lapLines;
};

class RaceOverlay
{
    Q_DECLARE_TR_FUNCTIONS(RaceOverlay)

public:
    // The figures in black and the captions in their lighter ink, each in its own font; the
    // map for `track`, none without one.
    RaceOverlay(const QFont &figureFont, const QFont &captionFont, const TrackInfo *track);
    ~RaceOverlay();

    // The letters' sheets drawn ahead; those of other letters are passed over.
    void useSheets(RimmedSheet figures, RimmedSheet captions);
    void useCountWords(CountWords words) { countSign.useWords(std::move(words)); }
    void useTexts(RaceTexts which) { textsShown = which; }
    // "m" hides the map and shows it again.
    void toggleMap() { showsMap = !showsMap; }

    // A frame actually drawn, at `now` on the race's clock: every 100 frames the clock of the
    // frame rate starts again.
    void countFrame(qint64 now);
    // The race's clock replaced by another that reads `newNow` when the old one reads `oldNow`:
    // the frame rate goes on with its time so far.
    void moveToClock(qint64 oldNow, qint64 newNow) { frameClock.moveToClock(oldNow, newNow); }

    // The map, the texts, the count, the touch controls and a paused race's screen, in that order,
    // over what the painter holds.
    void draw(QPainter &painter, const OverlayFrame &frame);

    const Stopwatch &fpsClock() const { return frameClock; }
    int frameCount() const { return framesCounted; }
    // "0.00 fps" until the frame clock has run for a moment.
    double frameRateShown() const { return rateShown; }
    bool mapShown() const { return showsMap; }

private:
    void drawMap(QPainter &painter, const OverlayFrame &frame);
    void drawTexts(QPainter &painter, const OverlayFrame &frame);
    void drawRecordText(QPainter &painter, const OverlayFrame &frame);
    void drawGateTexts(QPainter &painter, const OverlayFrame &frame);
    void drawTouchControls(QPainter &painter, const OverlayFrame &frame);
    void drawPauseScreen(QPainter &painter, const OverlayFrame &frame);

    // The texts' letters in their rims: the figures, and the bottom texts' captions.
    RimmedGlyphs figureGlyphs;
    RimmedGlyphs captionGlyphs;
    QFont figureFont;  // the splits' letters, drawn without a sheet
    // The count, large in the middle, in the figures' font.
    CountSign countSign;
    // The pause screen's title and lines.
    QFont pauseTitleFont;
    QFont pauseFont;
    // The map in the corner, shown until "m" hides it.
    std::unique_ptr<RaceMap> raceMap;
    bool showsMap = true;
    RaceTexts textsShown = RaceTexts::all;

    // The frames since the frame clock last started, and the rate they make.
    Stopwatch frameClock;
    int framesCounted = 0;
    double rateShown = 0.0;
};
