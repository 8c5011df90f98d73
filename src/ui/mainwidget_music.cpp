// The menu music: one MP3 looping from the menu's start to Exit Game, paused and resumed
// by the Music box.
#include "ui/mainwidget.h"

#include "sound/clippedframes.h"

#include <glib.h>

int mainWidget::musicBusWatch(GstBus *bus, GstMessage *message, void *)
{
    if (theMainWidget && theMainWidget->music)
        theMainWidget->music->takeMessages(bus, message);
    // Kept: the watch goes only with the music.
    return TRUE;
}

// Built silent: the start that follows reads the Music box. The sinks autoaudiosink picks
// on a desktop take different sample formats (PulseAudio's and OSS's integers, JACK's
// floats): the converter turns the decoder's samples into what the sink takes. A missing
// plug-in leaves the menu silent without a word.
void mainWidget::buildMusic(const MusicFactories &factories)
{
    music = std::make_unique<LoopingSound>(factories.location,
                                           std::initializer_list<SoundElement>{
                                               {factories.source, "source", false},
                                               {factories.parser, "parse", false},
                                               {factories.decoder, "decoder", false},
                                               {factories.converter, "convert", false},
                                               {factories.sink, "sink", false},
                                           },
                                           musicBusWatch);
    passWholeClippedFrames(music->element(int(MusicElement::decoder)));
}

void mainWidget::startMusic()
{
    if (!pendingMusic)
        return;
    MusicFactories factories;
    factories.location = pendingMusic->location.constData();
    factories.sink = pendingMusic->sink.constData();
    factories.source = pendingMusic->source.constData();
    factories.decoder = pendingMusic->decoder.constData();
    factories.converter = pendingMusic->converter.constData();
    factories.parser = pendingMusic->parser.constData();
    buildMusic(factories);
    pendingMusic.reset();
    onMusicStateChanged(musicCheck->checkState());
}

void mainWidget::onMusicStateChanged(int state)
{
    // Not built yet: the start reads the box then.
    if (!music)
        return;
    switch (musicActionFor(state)) {
    case MusicAction::Play:
        music->play();
        break;
    case MusicAction::Pause:
        music->pause();
        break;
    case MusicAction::Nothing:
        break;
    }
}
