#include "sound/soundpipeline.h"

#include <atomic>

namespace {

// How long a start waits for the first samples to reach the sink before it seeks: an MP3
// file on disk prerolls within milliseconds. A sound that takes longer (a broken file that
// never prerolls) starts without the segment, and its first end of stream sets it looping.
const GstClockTime prerollWait = GST_SECOND;

// A pass of the loop: the file from position to its end, as a segment. Its end is the
// stream's length as the parser reports it, the samples the decoder keeps once the gapless
// header's padding is trimmed. Left open, the segment would end at the parser's last frame,
// padding and header frame included, and the next pass would start that much later in
// running time: the sink would play 100 ms of silence in between.
GstEvent *passSeek(GstSeekFlags flags, GstClockTime position, bool known, gint64 length)
{
    return gst_event_new_seek(1.0, GST_FORMAT_TIME, GstSeekFlags(flags | GST_SEEK_FLAG_SEGMENT), GST_SEEK_TYPE_SET,
                              gint64(position), known ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE,
                              known ? length : gint64(GST_CLOCK_TIME_NONE));
}

// The pass sought on the pipeline, from the GUI thread: a start or a jump.
void seekPass(GstElement *pipeline, GstSeekFlags flags, GstClockTime position)
{
    gint64 length = -1;
    const bool known = gst_element_query_duration(pipeline, GST_FORMAT_TIME, &length) && length > 0;
    gst_element_send_event(pipeline, passSeek(flags, position, known, length));
}

// Where the last pass ended in running time, past the element that restarts it.
struct PassJoin
{
    GstSegment segment;
    GstClockTime end = 0;
};

GstPadProbeReturn carryRunningTime(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    auto *join = static_cast<PassJoin *>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        if (GST_BUFFER_PTS_IS_VALID(buffer) && GST_BUFFER_DURATION_IS_VALID(buffer)) {
            const GstClockTime end = gst_segment_to_running_time(&join->segment, GST_FORMAT_TIME,
                                                                 GST_BUFFER_PTS(buffer) + GST_BUFFER_DURATION(buffer));
            if (GST_CLOCK_TIME_IS_VALID(end))
                join->end = end;
        }
        return GST_PAD_PROBE_OK;
    }
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) {
        // A flushing seek starts the running time anew.
        join->end = 0;
    } else if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
        const GstSegment *incoming = nullptr;
        gst_event_parse_segment(event, &incoming);
        if (incoming->format == GST_FORMAT_TIME) {
            gst_segment_copy_into(incoming, &join->segment);
            join->segment.base = join->end;
            // The rate can change within a pass, so the pass's length here is not known
            // beforehand; the parser ends it.
            join->segment.stop = GST_CLOCK_TIME_NONE;
            GstEvent *carried = gst_event_new_segment(&join->segment);
            gst_event_set_seqnum(carried, gst_event_get_seqnum(event));
            gst_event_unref(event);
            GST_PAD_PROBE_INFO_DATA(info) = carried;
        }
    }
    return GST_PAD_PROBE_OK;
}

void forgetJoin(gpointer data)
{
    delete static_cast<PassJoin *>(data);
}

// One message: the next pass at segment-done (or at end of stream), or the first error of
// this start printed.
void loopOrReport(GstElement *pipeline, GstMessage *message, bool *errorShown)
{
    if (!pipeline)
        return;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_SEGMENT_DONE:
        // The next pass is already sought, off this thread (see PassLooper).
        *errorShown = false;
        break;
    case GST_MESSAGE_EOS:
        playLoopFrom(pipeline, 0);
        *errorShown = false;
        break;
    case GST_MESSAGE_ERROR: {
        GError *error = nullptr;
        gchar *debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        if (!*errorShown)
            g_print("Error: %s\n", error->message);
        *errorShown = true;
        g_error_free(error);
        g_free(debug);
        break;
    }
    default:
        break;
    }
}

} // namespace

void carryRunningTimeAcrossPasses(GstElement *element)
{
    GstPad *source = element ? gst_element_get_static_pad(element, "src") : nullptr;
    if (!source)
        return;
    auto *join = new PassJoin;
    gst_segment_init(&join->segment, GST_FORMAT_TIME);
    gst_pad_add_probe(source, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      carryRunningTime, join, forgetJoin);
    gst_object_unref(source);
}

bool seekNextPass(GstPad *feed)
{
    // Asked of the pad as the sink would ask it: the speed element on the way answers and
    // seeks in its own output's time, as it does for a seek on the pipeline.
    gint64 length = -1;
    const bool known = gst_pad_query_duration(feed, GST_FORMAT_TIME, &length) && length > 0;
    return gst_pad_send_event(feed, passSeek(GST_SEEK_FLAG_NONE, 0, known, length));
}

void playLoopFrom(GstElement *pipeline, GstClockTime position)
{
    seekPass(pipeline, GST_SEEK_FLAG_FLUSH, position);
}

void playLooping(GstElement *pipeline)
{
    if (!pipeline)
        return;
    GstState state = GST_STATE_NULL;
    gst_element_get_state(pipeline, &state, nullptr, 0);
    // Paused, or on its way to playing, it goes on from where it is, in its segment. Stopped,
    // it has no stream to seek in yet: the file is opened and its first samples decoded
    // before the segment is set.
    if (state <= GST_STATE_READY) {
        if (gst_element_set_state(pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE
            && gst_element_get_state(pipeline, nullptr, nullptr, prerollWait) == GST_STATE_CHANGE_SUCCESS)
            playLoopFrom(pipeline, 0);
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
}

void loopOrReportWaiting(GstBus *bus, GstElement *pipeline, GstMessage *message, bool *errorShown)
{
    loopOrReport(pipeline, message, errorShown);
    while (GstMessage *waiting = gst_bus_pop(bus)) {
        loopOrReport(pipeline, waiting, errorShown);
        gst_message_unref(waiting);
    }
}

namespace {

// A rate asked for on the GUI thread while the streaming thread was at work.
struct RateRequest
{
    std::atomic<float> rate {1.0f};
    std::atomic<bool> pending {false};
};

const char rateRequestKey[] = "tarvola-rate-request";

// On the speed element's sink pad, before it takes a buffer and with the stream lock held.
GstPadProbeReturn applyRequestedRate(GstPad *pad, GstPadProbeInfo *, gpointer data)
{
    auto *request = static_cast<RateRequest *>(data);
    if (request->pending.exchange(false)) {
        if (GstObject *speed = gst_pad_get_parent(pad)) {
            g_object_set(speed, "speed", gfloat(request->rate.load()), nullptr);
            gst_object_unref(speed);
        }
    }
    return GST_PAD_PROBE_OK;
}

// The element's request, made with its probe at the first call. The element owns both: the
// request goes with the element's data, the probe with its pad.
RateRequest *rateRequestOf(GstElement *speed, GstPad *sink)
{
    if (auto *request = static_cast<RateRequest *>(g_object_get_data(G_OBJECT(speed), rateRequestKey)))
        return request;
    auto *request = new RateRequest;
    gfloat current = 1.0f;
    g_object_get(speed, "speed", &current, nullptr);
    request->rate = current;
    g_object_set_data_full(G_OBJECT(speed), rateRequestKey, request,
                           [](gpointer data) { delete static_cast<RateRequest *>(data); });
    gst_pad_add_probe(sink, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                      applyRequestedRate, request, nullptr);
    return request;
}

} // namespace

void setPlaybackRate(GstElement *speed, float rate)
{
    GstPad *sink = speed ? gst_element_get_static_pad(speed, "sink") : nullptr;
    if (!sink)
        return;
    RateRequest *request = rateRequestOf(speed, sink);
    request->rate = rate;
    if (GST_PAD_STREAM_TRYLOCK(sink)) {
        request->pending = false;
        g_object_set(speed, "speed", gfloat(rate), nullptr);
        GST_PAD_STREAM_UNLOCK(sink);
    } else {
        request->pending = true;
    }
    gst_object_unref(sink);
}

float requestedPlaybackRate(GstElement *speed)
{
    if (!speed)
        return 0.0f;
    if (auto *request = static_cast<RateRequest *>(g_object_get_data(G_OBJECT(speed), rateRequestKey)))
        return request->rate;
    gfloat current = 0.0f;
    g_object_get(speed, "speed", &current, nullptr);
    return current;
}

RateRange floatPropertyRange(GstElement *element, const char *property)
{
    RateRange range;
    GParamSpec *spec = element ? g_object_class_find_property(G_OBJECT_GET_CLASS(element), property) : nullptr;
    if (spec && G_IS_PARAM_SPEC_FLOAT(spec)) {
        range.lowest = G_PARAM_SPEC_FLOAT(spec)->minimum;
        range.highest = G_PARAM_SPEC_FLOAT(spec)->maximum;
    }
    return range;
}
