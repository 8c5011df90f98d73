// The race's engine sound: a drone looping without a gap, its playback rate following the
// truck's speed.
#include "race/glwidget.h"

#include "sound/clippedframes.h"
#include "sound/soundpipeline.h"
#include "world/raceworld.h"

#include <QTimer>

void GLWidget::buildEngineSound(const EngineSoundParts &sound)
{
    // The menu has readied GStreamer before any race; a race opened without it (a bench)
    // still finds the library ready.
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);

    engineSink = gst_element_factory_make(sound.sink, "sink2");
    enginePipeline = gst_pipeline_new("pipeline");
    engineSource = gst_element_factory_make(sound.source, "source2");
    engineDecoder = gst_element_factory_make(sound.decoder, "decoder2");
    passWholeClippedFrames(engineDecoder);
    engineConverter = gst_element_factory_make(sound.converter, "convert12");
    engineSpeed = gst_element_factory_make(sound.speed, "efekti2");
    engineParser = gst_element_factory_make(sound.parser, "parse2");
    // The sink is left out: a machine without any audio output still gets autoaudiosink.
    if (!enginePipeline || !engineSource || !engineDecoder || !engineConverter || !engineSpeed || !engineParser)
        g_print("One element could not be created\n");

    // The speed element resamples raw audio, so the converter hands it what the decoder
    // makes in a form it takes.
    addAndLinkInRow(enginePipeline, {engineSource, engineParser, engineDecoder, engineConverter, engineSpeed, engineSink});
    carryRunningTimeAcrossPasses(engineSpeed);
    if (engineSource)
        g_object_set(engineSource, "location", sound.location, nullptr);

    engineBus = gst_pipeline_get_bus(GST_PIPELINE(enginePipeline));
    engineWatch = gst_bus_add_watch(engineBus, engineBusWatch, nullptr);
    playLooping(enginePipeline);
}

// Every element, the bus and the watch go with the view: a watch call that came after it
// would otherwise find a pipeline nobody owns.
void GLWidget::releaseEngineSound()
{
    releaseSoundPipeline(enginePipeline, engineBus, engineWatch,
                         {&engineSource, &engineParser, &engineDecoder, &engineConverter, &engineSpeed, &engineSink});
}

int GLWidget::engineBusWatch(GstBus *bus, GstMessage *message, void *)
{
    if (activeGameWidget)
        loopOrReportWaiting(bus, activeGameWidget->enginePipeline, message, &activeGameWidget->engineErrorShown);
    return TRUE;
}

void GLWidget::hideGame()
{
    if (audioEnabled && enginePipeline)
        gst_element_set_state(enginePipeline, GST_STATE_NULL);
    if (QWidget *window = parentWidget())
        window->close();
    else
        close();
}

void GLWidget::updateRate()
{
    if (!audioEnabled || !world || !engineSpeed)
        return;
    const double rate = engineRate(world->vehicle()->getCurrentSpeedKmHour(), floatPropertyRange(engineSpeed, "speed"));
    setPlaybackRate(engineSpeed, float(rate));
}

// Nothing in the game calls it: the engine sound from its beginning again.
void GLWidget::replaySound()
{
    if (!audioEnabled || !enginePipeline)
        return;
    gst_element_set_state(enginePipeline, GST_STATE_NULL);
    engineErrorShown = false;
    playLooping(enginePipeline);
}
