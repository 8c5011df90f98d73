#include "ui/carsettingswidget.h"

#include "world/carsettings.h"
#include "windows/stackedwindow.h"
#include "world/trackinfo.h"
#include "race/glwidget.h"
#include "race/racepreload.h"
#include "records/recordstore.h"
#include "ui/screenkeys.h"
#include "ui/sliderfields.h"
#include "ui/slidervaluetip.h"
#include "ui/sliderwidth.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

carSettingsWidget::carSettingsWidget(TrackInfo *track, bool audio, QWidget *parent)
    : QWidget(parent, Qt::WindowFlags())
{
    setupUi(this);
    fitSlidersToScreen(this, *this);
    carSettings = new CarSettings;
    connect(applyButton, SIGNAL(clicked()), this, SLOT(onApply()));
    connect(defaultsButton, SIGNAL(clicked()), this, SLOT(onDefaults()));
    connect(backButton, SIGNAL(clicked()), this, SLOT(onBack()));
    new ScreenKeys(this, backButton);
    onDefaults();
    for (const SliderField &field : sliderFields)
        new SliderValueTip(this->*field.slider);
    trackInfo = track;
    audioEnabled = audio;
    showKeptTuning();

    raceMessage = new QLabel(this);
    raceMessage->setObjectName(QStringLiteral("raceMessage"));
    raceMessage->setWordWrap(true);
    raceMessage->setAlignment(Qt::AlignCenter);
    raceMessage->setStyleSheet(QStringLiteral("background-color: #a00000; color: white; padding: 6px;"));
    raceMessage->hide();

    lastRace = new QLabel(this);
    lastRace->setObjectName(QStringLiteral("lastRace"));
    lastRace->setAlignment(Qt::AlignCenter);
    lastRace->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    lastRace->hide();
    // Just above the buttons, one line high; hidden, it takes no room from the sliders.
    verticalLayout->insertWidget(verticalLayout->count() - 1, lastRace);
    preloadRace();
}

carSettingsWidget::~carSettingsWidget()
{
    // A race still open goes with this screen, after it: nothing is made for the next.
    if (race)
        race->disconnect(this);
    // Each race raced with copies of these.
    delete carSettings;
    delete trackInfo;
}

void carSettingsWidget::onApply()
{
    // One race at a time: a second press while the race is being built or runs (a touch
    // screen's bounce, a double tap before the race's window is up) finds it and does nothing.
    if (race && race->isVisible())
        return;
    storeSliders(*this, *carSettings);
    raceMessage->hide();
    lastRace->hide();

    QMainWindow *window = new QMainWindow(this, Qt::WindowFlags());
    setStackedWindow(window);
    window->resize(800, 480);
    showStackedWindow(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    race = window;

    // The parts first: with them comes the GL context readied for the race's view.
    std::unique_ptr<RaceParts> parts = preload ? preload->take() : nullptr;
    preload.reset();
    GLWidget *game = new GLWidget(carSettings, trackInfo, audioEnabled, window);
    game->useRaceParts(std::move(parts));
    connect(window, &QObject::destroyed, this, &carSettingsWidget::preloadRace);
    connect(game, SIGNAL(raceNotStarted(QString)), this, SLOT(onRaceNotStarted(QString)));
    // The tuning becomes the track's once a race has started with it; a refused race keeps
    // nothing. Another game writes its files in milliseconds, and so does this race's keeper
    // as it reads the record: the first frames wait no longer than that for the lock.
    if (recordsKept() && trackInfo && trackInfo->number > 0)
        connect(game, &GLWidget::raceStarted, this, [tuning = *carSettings, track = trackInfo->number] {
            RecordStore(playerRecordsFolder()).keepTuning(track, tuning, 500);
        });
    connect(game, SIGNAL(raceEnded(QString)), this, SLOT(onRaceEnded(QString)));
    setStackedWindow(game);
    game->resize(800, 480);
    window->setCentralWidget(game);
}

void carSettingsWidget::preloadRace()
{
    // The race's window is a window of its own, so its view has the application's font.
    if (trackInfo)
        preload = std::make_unique<RacePreload>(*trackInfo, QApplication::font(), devicePixelRatioF());
}

void carSettingsWidget::showKeptTuning()
{
    if (!recordsKept() || !trackInfo || trackInfo->number <= 0)
        return;
    const std::optional<CarSettings> kept = RecordStore(playerRecordsFolder()).loadTuning(trackInfo->number);
    if (!kept)
        return;
    // Only what the sliders set: the wheels' size is the truck's, not the player's. A value
    // past a slider's end (a hand-edited file) stands at that end, as the slider holds it, and
    // the next Apply races with what the slider shows.
    for (const SliderField &field : sliderFields)
        carSettings->*field.field = kept.value().*field.field;
    loadSliders(*this, *carSettings);
}

void carSettingsWidget::onDefaults()
{
    delete carSettings;
    carSettings = new CarSettings;
    loadSliders(*this, *carSettings);
}

void carSettingsWidget::onBack()
{
    delete carSettings;
    carSettings = nullptr;
    setAttribute(Qt::WA_DeleteOnClose);
    close();
}

// The race closes its own window; the screen under it says why in a banner across its top,
// above the sliders' rows, so that every slider and button stays within reach.
void carSettingsWidget::onRaceNotStarted(const QString &message)
{
    raceMessage->setText(message);
    raceMessage->setGeometry(0, 0, width(), raceMessage->heightForWidth(width()));
    raceMessage->show();
    raceMessage->raise();
}

void carSettingsWidget::onRaceEnded(const QString &laps)
{
    lastRace->setText(laps);
    lastRace->show();
}
