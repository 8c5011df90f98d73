#include "ui/mainwidget.h"

#include "windows/stackedwindow.h"
#include "world/trackinfo.h"
#include "race/racecontext.h"
#include "ui/carsettingswidget.h"
#include "ui/helpwidget.h"
#include "ui/menupicture.h"
#include "ui/padnavigator.h"
#include "ui/screenkeys.h"
#include "ui/translucentpanels.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

mainWidget *theMainWidget = nullptr;

mainWidget::mainWidget(QWidget *parent)
    : mainWidget(parent, MusicFactories())
{
}

mainWidget::mainWidget(QWidget *parent, const MusicFactories &factories)
    : QWidget(parent, Qt::WindowFlags())
{
    theMainWidget = this;
    setupUi(this);
    keepButtonPanelsTranslucent(this);
    setStackedWindow(this);
    setAttribute(Qt::WA_DeleteOnClose);
    audioEnabled = true;
    pendingMusic.reset(new PendingMusic{factories.location, factories.sink, factories.source, factories.decoder,
                                        factories.converter, factories.parser});

    connect(lbutton1, SIGNAL(clicked()), this, SLOT(onl1()));
    connect(lbutton2, SIGNAL(clicked()), this, SLOT(onl2()));
    connect(lbutton3, SIGNAL(clicked()), this, SLOT(onl3()));
    connect(audioCheck, SIGNAL(stateChanged(int)), this, SLOT(onAudioStateChanged(int)));
    connect(musicCheck, SIGNAL(stateChanged(int)), this, SLOT(onMusicStateChanged(int)));
    connect(helpButton, SIGNAL(clicked()), this, SLOT(onHelp()));
    connect(quitButton, SIGNAL(clicked()), this, SLOT(close()));
    // Escape leaves the menu alone: a second Escape from the settings screen must not end
    // the game.
    new ScreenKeys(this, nullptr);
    // A game controller drives this menu and the screens opened from it.
    new PadNavigator(this);

    // The boxes start unchecked, so checking them runs their slots: audio on, and the music
    // playing as soon as it is built.
    audioCheck->setCheckState(Qt::Checked);
    musicCheck->setCheckState(Qt::Checked);

    // A menu shown before the event loop runs (the game's) starts the music after its first
    // frame; one that is not shown starts it now; one shown but never painted, soon after.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            QTimer::singleShot(1000, this, SLOT(startMusic()));
        else
            startMusic();
    });
    // The GL driver came with the display; the menu draws nothing with it.
    QTimer::singleShot(1000, this, [] { letDriverCodeGoWhileNoRace(); });
}

mainWidget::~mainWidget()
{
    music.reset();
    if (theMainWidget == this)
        theMainWidget = nullptr;
}

void mainWidget::onl1()
{
    openTrack(1);
}

void mainWidget::onl2()
{
    openTrack(2);
}

void mainWidget::onl3()
{
    openTrack(3);
}

void mainWidget::openTrack(int number)
{
    // The settings screen keeps the track for its whole life and releases it with itself.
    carSettingsWidget *settings = new carSettingsWidget(createTrackInfo(number), audioEnabled, this);
    setStackedWindow(settings);
    settings->setWindowFlags(Qt::Window);
    showStackedWindow(settings);
}

void mainWidget::onHelp()
{
    // Each press opens a new help screen. A closed one goes for good: kept hidden, every
    // press would leave another full-screen window behind.
    helpWidget *help = new helpWidget(this);
    setStackedWindow(help);
    help->setWindowFlags(Qt::Window);
    help->setAttribute(Qt::WA_DeleteOnClose);
    showStackedWindow(help);
}

void mainWidget::onAudioStateChanged(int state)
{
    audioEnabled = state == Qt::Checked;
}

void mainWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Loaded into a pixmap at every paint (Qt's pixmap cache keeps it decoded between paints),
    // over the whole width of the menu in its own proportions; on a screen taller than it the
    // sky goes on above it and the road below. A missing picture draws nothing.
    const QPixmap background(QStringLiteral(":/textures/menuback.png"));
    if (!background.isNull()) {
        const QRectF place = menuPicturePlace(background.size(), size());
        if (place.top() > 0) {
            const QImage picture = background.toImage();
            painter.fillRect(QRectF(0, 0, width(), place.top()), pictureEdgeColour(picture, true));
            painter.fillRect(QRectF(0, place.bottom(), width(), height() - place.bottom()),
                             pictureEdgeColour(picture, false));
        }
        painter.drawPixmap(place, background, QRectF());
    }
    painter.end();
    QWidget::paintEvent(event);
    // Once this frame is on the screen.
    if (pendingMusic)
        QTimer::singleShot(0, this, SLOT(startMusic()));
}
