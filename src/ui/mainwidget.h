#ifndef MAINWIDGET_H
#define MAINWIDGET_H

#include "device/gsttypes.h"
#include "device/menumusic.h"
#include "ui_mainform.h"

#include <QWidget>

// The main menu: three tracks, the Audio and Music boxes, Help and Exit Game, over the
// game's picture. It lives from start-up to Exit Game and keeps the menu music.
class mainWidget : public QWidget, public Ui::mainForm
{
    Q_OBJECT

public:
    explicit mainWidget(QWidget *parent);
    // For tests: the music from another file. The game's own constructor plays the
    // installed one.
    mainWidget(QWidget *parent, const MusicParts &music);
    ~mainWidget() override;

    bool audioEnabled = true;  // handed to every settings screen opened from here
    GstBus *musicBus = nullptr;
    GstElement *musicSink = nullptr;
    GstElement *musicSource = nullptr;
    GstElement *musicDecoder = nullptr;
    GstElement *musicParser = nullptr;
    GstElement *musicConverter = nullptr;  // for sinks that take no planar samples
    GstElement *musicPipeline = nullptr;
    unsigned musicWatch = 0;  // the bus watch's source, removed with the pipeline
    bool musicErrorShown = false;  // this start's failure has been printed

public slots:
    void onl1();
    void onl2();
    void onl3();
    void onHelp();
    void onAudioStateChanged(int state);
    void onMusicStateChanged(int state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openTrack(int number);
    void buildMusic(const MusicParts &music);
    void releaseMusic();
};

// The one main menu; the music's bus watch reaches the pipeline through it.
extern mainWidget *theMainWidget;

#endif
