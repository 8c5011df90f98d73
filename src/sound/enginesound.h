#ifndef ENGINESOUND_H
#define ENGINESOUND_H

#include "sound/enginerate.h"
#include "sound/loopingsound.h"
#include "sound/soundfiles.h"

// The engine sound of a race: a drone looping without a gap, its playback rate following
// the truck's speed.

// The game plays the installed file through these factories; tests hand in another file,
// or a factory that does not exist to see a race without one of its elements. The names
// are read only while the pipeline is built.
struct EngineSoundFactories
{
    const char *location = installedSoundFile("engine.mp3");
    const char *sink = "autoaudiosink";
    const char *source = "filesrc";
    const char *decoder = "mpg123audiodec";
    const char *converter = "audioconvert";
    const char *speed = "speed";
    const char *parser = "mpegaudioparse";
};

// Built playing, from the start of the file; stopped and released with itself.
class EngineSound
{
public:
    EngineSound(const EngineSoundFactories &factories, LoopingSound::Watch watch);

    // The playback rate for the truck's speed, from the speed element's next buffer on.
    void followSpeed(double speedKmHour);
    // From the beginning of the file again.
    void replay();
    void stop();
    // Silent where it is, its pipeline paused, and playing on from there.
    void pause();
    void goOn();
    void takeMessages(GstBus *bus, GstMessage *message);

    GstElement *enginePipeline() const { return sound.pipeline(); }
    GstBus *engineBus() const { return sound.bus(); }
    GstElement *engineSource() const { return sound.element(source); }
    GstElement *engineParser() const { return sound.element(parser); }
    GstElement *engineDecoder() const { return sound.element(decoder); }
    GstElement *engineConverter() const { return sound.element(converter); }
    GstElement *engineSpeed() const { return sound.element(speed); }
    GstElement *engineSink() const { return sound.element(sink); }

private:
    // The row's places, in the order the samples pass them.
    enum Place { source, parser, decoder, converter, speed, sink };
    LoopingSound sound;
};

#endif
