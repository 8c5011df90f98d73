#ifndef MAINWIDGET_H
#define MAINWIDGET_H

#include "sound/gsttypes.h"
#include "sound/loopingsound.h"
#include "sound/menumusic.h"
#include "ui_mainform.h"

#include <QByteArray>
#include <QWidget>

#include <memory>

// The main menu: three tracks, the Audio and Music boxes, Help and Exit Game, over the
// game's picture. It lives from start-up to Exit Game and keeps the menu music.
class mainWidget : public QWidget, public Ui::mainForm
{
    Q_OBJECT

public:
    explicit mainWidget(QWidget *parent);
    // For tests: the music from another file. The game's own constructor plays the
    // installed one.
    mainWidget(QWidget *parent, const MusicFactories &factories);
    ~mainWidget() override;

    bool audioEnabled = true;  // handed to every settings screen opened from here

public slots:
    void onl1();
    void onl2();
    void onl3();
    void onHelp();
    void onAudioStateChanged(int state);
    void onMusicStateChanged(int state);

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    // Builds the music and plays it as the Music box says, once.
    void startMusic();

private:
    void openTrack(int number);
    void buildMusic(const MusicFactories &factories);
    // The music's bus watch, which finds the music through theMainWidget.
    static int musicBusWatch(GstBus *bus, GstMessage *message, void *);

    friend struct MusicProbe;  // tests read the music's pipeline through it

    // The music's factories, copied, until it is built. Loading GStreamer's plug-ins and probing
    // the sound systems for a sink takes longer than drawing the whole menu: the music waits
    // for the menu's first frame (or, for a menu not shown, for the event loop).
    struct PendingMusic
    {
        QByteArray location, sink, source, decoder, converter, parser;
    };
    std::unique_ptr<PendingMusic> pendingMusic;
    // None until the music is built, after the first frame.
    std::unique_ptr<LoopingSound> music;
};

// The one main menu; the music's bus watch reaches the pipeline through it.
extern mainWidget *theMainWidget;

#endif
