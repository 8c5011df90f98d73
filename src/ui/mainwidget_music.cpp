// The menu music: one MP3 looping from the menu's start to Exit Game, paused and resumed
// by the Music box.
#include "ui/mainwidget.h"

#include "sound/clippedframes.h"
#include "sound/soundpipeline.h"

namespace {

gboolean musicBusWatch(GstBus *bus, GstMessage *message, gpointer)
{
    if (theMainWidget)
        loopOrReportWaiting(bus, theMainWidget->musicPipeline, message, &theMainWidget->musicErrorShown);
    return TRUE;
}

} // namespace

// Built silent: the start that follows reads the Music box.
void mainWidget::buildMusic(const MusicParts &music)
{
    gst_init(nullptr, nullptr);

    musicSink = gst_element_factory_make(music.sink, "sink");
    musicPipeline = gst_pipeline_new("pipeline");
    musicSource = gst_element_factory_make(music.source, "source");
    musicDecoder = gst_element_factory_make(music.decoder, "decoder");
    passWholeClippedFrames(musicDecoder);
    musicParser = gst_element_factory_make(music.parser, "parse");
    // The sinks autoaudiosink picks on a desktop take different sample formats (PulseAudio's
    // and OSS's integers, JACK's floats): the converter turns the decoder's samples into what
    // the sink takes.
    musicConverter = gst_element_factory_make(music.converter, "convert");

    addAndLinkInRow(musicPipeline, {musicSource, musicParser, musicDecoder, musicConverter, musicSink});
    if (musicSource)
        g_object_set(musicSource, "location", music.location, nullptr);

    musicBus = gst_pipeline_get_bus(GST_PIPELINE(musicPipeline));
    musicWatch = gst_bus_add_watch(musicBus, musicBusWatch, nullptr);
}

void mainWidget::startMusic()
{
    if (!pendingMusic)
        return;
    MusicParts parts;
    parts.location = pendingMusic->location.constData();
    parts.sink = pendingMusic->sink.constData();
    parts.source = pendingMusic->source.constData();
    parts.decoder = pendingMusic->decoder.constData();
    parts.converter = pendingMusic->converter.constData();
    parts.parser = pendingMusic->parser.constData();
    buildMusic(parts);
    pendingMusic.reset();
    onMusicStateChanged(musicCheck->checkState());
}

void mainWidget::releaseMusic()
{
    releaseSoundPipeline(musicPipeline, musicBus, musicWatch,
                         {&musicSource, &musicParser, &musicDecoder, &musicConverter, &musicSink});
}

void mainWidget::onMusicStateChanged(int state)
{
    // Not built yet: the start reads the box then.
    if (!musicPipeline)
        return;
    switch (musicActionFor(state)) {
    case MusicAction::Play:
        musicErrorShown = false;
        playLooping(musicPipeline);
        break;
    case MusicAction::Pause:
        gst_element_set_state(musicPipeline, GST_STATE_PAUSED);
        break;
    case MusicAction::Nothing:
        break;
    }
}
