#ifndef MAINWIDGET_H
#define MAINWIDGET_H

#include "device/gsttypes.h"
#include "ui_mainform.h"

#include <QWidget>

// The main menu: three tracks, the Audio and Music boxes, Help and Exit Game, over the
// game's picture. It lives from start-up to Exit Game and keeps the menu music.
class mainWidget : public QWidget, public Ui::mainForm
{
    Q_OBJECT

public:
    explicit mainWidget(QWidget *parent);
    ~mainWidget() override;

    bool audioEnabled = true;  // handed to every settings screen opened from here
    GstBus *musicBus = nullptr;
    GstElement *musicSink = nullptr;
    GstElement *musicSource = nullptr;
    GstElement *musicDecoder = nullptr;
    GstElement *musicParser = nullptr;
    GstElement *musicPipeline = nullptr;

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
};

// The one main menu; the music's bus watch reaches the pipeline through it.
extern mainWidget *theMainWidget;

#endif
