#ifndef CARSETTINGSWIDGET_H
#define CARSETTINGSWIDGET_H

#include "race/racecontext.h"
#include "ui_settingswidget.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QMainWindow;
class RacePreload;
struct CarSettings;
struct TrackInfo;

// The tuning screen between the menu and a race: fifteen sliders, Back to Menu, Defaults
// and Apply. It owns its tuning record and its track; each race takes copies of them.
class carSettingsWidget : public QWidget, public Ui::settingsWidget
{
    Q_OBJECT

public:
    carSettingsWidget(TrackInfo *track, bool audio, QWidget *parent);
    ~carSettingsWidget() override;

    CarSettings *carSettings = nullptr;
    TrackInfo *trackInfo = nullptr;
    bool audioEnabled = false;
    // Why the last Apply did not start a race; hidden until one fails, and again at the
    // next Apply. It lies over the form and takes no room in its layout.
    QLabel *raceMessage = nullptr;
    // The laps of the race left last, in one line above the buttons ("Last race: 3 laps, best
    // 28.933 (record 27.501)"); hidden before the first race ends and from each Apply on.
    QLabel *lastRace = nullptr;

public slots:
    void onApply();
    void onDefaults();
    void onBack();
    void onRaceNotStarted(const QString &message);
    void onRaceEnded(const QString &laps);

private:
    // Starts making the next race's models and letters, for this screen's track.
    void preloadRace();
    // The sliders as the player last raced this track, where the game keeps the player's files.
    void showKeptTuning();

    // The window of the race Apply opened last, until it is deleted.
    QPointer<QMainWindow> race;
    // The races' GL context is kept ready while this screen is open.
    RaceContextHold raceContextHold;
    // The next race's parts, being made while the sliders are set; a race takes them and the
    // next are made once its window has gone.
    std::unique_ptr<RacePreload> preload;
};

#endif
