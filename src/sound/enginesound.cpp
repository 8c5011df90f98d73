#include "sound/enginesound.h"

#include "sound/clippedframes.h"
#include "sound/soundpipeline.h"

#include <gst/gst.h>

// The speed element resamples raw audio, so the converter hands it what the decoder makes in
// a form it takes. A missing sink is not said: a machine without any audio output still
// gets autoaudiosink.
EngineSound::EngineSound(const EngineSoundFactories &factories, LoopingSound::Watch watch)
    : sound(factories.location,
            {{factories.source, "source2", true},
             {factories.parser, "parse2", true},
             {factories.decoder, "decoder2", true},
             {factories.converter, "convert12", true},
             {factories.speed, "efekti2", true},
             {factories.sink, "sink2", false}},
            watch)
{
    passWholeClippedFrames(engineDecoder());
    carryRunningTimeAcrossPasses(engineSpeed());
    sound.play();
}

void EngineSound::followSpeed(double speedKmHour)
{
    GstElement *element = engineSpeed();
    if (!element)
        return;
    setPlaybackRate(element, float(engineRate(speedKmHour, floatPropertyRange(element, "speed"))));
}

void EngineSound::replay()
{
    sound.stop();
    sound.play();
}

void EngineSound::stop()
{
    sound.stop();
}

void EngineSound::pause()
{
    sound.pause();
}

void EngineSound::goOn()
{
    sound.play();
}

void EngineSound::takeMessages(GstBus *bus, GstMessage *message)
{
    sound.takeMessages(bus, message);
}
