#include "sound/loopingsound.h"

#include "sound/passlooper.h"
#include "sound/soundpipeline.h"

#include <gst/gst.h>

LoopingSound::LoopingSound(const char *location, std::initializer_list<SoundElement> elements, Watch watch)
{
    // The menu readies GStreamer before any race; a race opened without it (a bench) still
    // finds the library ready.
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);

    pipelineElement = gst_pipeline_new("pipeline");
    bool missing = false;
    bool anySaid = false;
    for (const SoundElement &element : elements) {
        row.push_back(gst_element_factory_make(element.factory, element.name));
        missing = missing || (element.missingSaid && !row.back());
        anySaid = anySaid || element.missingSaid;
    }
    if (missing || (anySaid && !pipelineElement))
        g_print("One element could not be created\n");

    // Linked up to the first missing element: a missing plug-in cuts the row short there, and
    // the sound stays silent.
    GstElement *previous = nullptr;
    for (GstElement *element : row) {
        if (!element || !pipelineElement)
            break;
        gst_bin_add(GST_BIN(pipelineElement), element);
        if (previous)
            gst_element_link(previous, element);
        previous = element;
    }
    if (!row.empty() && row.front())
        g_object_set(row.front(), "location", location, nullptr);

    pipelineBus = gst_pipeline_get_bus(GST_PIPELINE(pipelineElement));
    watchSource = gst_bus_add_watch(pipelineBus, watch, nullptr);

    // The next pass is sought through the pad that feeds the sink; a row cut short has none.
    GstPad *sinkPad = (!row.empty() && row.back()) ? gst_element_get_static_pad(row.back(), "sink") : nullptr;
    GstPad *feed = sinkPad ? gst_pad_get_peer(sinkPad) : nullptr;
    looper = std::make_unique<PassLooper>(pipelineBus, feed);
    if (feed)
        gst_object_unref(feed);
    if (sinkPad)
        gst_object_unref(sinkPad);
}

// Stopped, then released backwards: once the watch is gone no message of this sound reaches
// its owner. The looper goes once no streaming thread is left to post the end of a pass, and
// a seek of its still on the way meets stopped pads.
LoopingSound::~LoopingSound()
{
    if (pipelineElement)
        gst_element_set_state(pipelineElement, GST_STATE_NULL);
    looper.reset();
    if (watchSource)
        g_source_remove(watchSource);
    if (pipelineBus)
        gst_object_unref(pipelineBus);
    // An element left out of the row is still floating and belongs to no bin: it is ours.
    // Those in the pipeline go with it.
    for (auto element = row.rbegin(); element != row.rend(); ++element) {
        if (*element && !GST_OBJECT_PARENT(*element)) {
            gst_object_ref_sink(*element);
            gst_object_unref(*element);
        }
    }
    if (pipelineElement)
        gst_object_unref(pipelineElement);
}

void LoopingSound::play()
{
    errorShown = false;
    playLooping(pipelineElement);
}

void LoopingSound::pause()
{
    if (pipelineElement)
        gst_element_set_state(pipelineElement, GST_STATE_PAUSED);
}

void LoopingSound::stop()
{
    if (pipelineElement)
        gst_element_set_state(pipelineElement, GST_STATE_NULL);
    looper->forgetPassEnd();
}

void LoopingSound::takeMessages(GstBus *bus, GstMessage *message)
{
    loopOrReportWaiting(bus, pipelineElement, message, &errorShown);
}
