/*
 * Encodes a whole sound in one go: it is pushed as a single buffer into a GStreamer pipeline, and
 * the encoded pieces are appended to a vector as they reach the sink. The pipeline works on its
 * own thread, while the caller waits on the bus for end of stream or an error. Only then is the
 * vector handed back.
 */
#include "mp3encoder.h"

#include <gst/gst.h>

#include <cstring>
#include <memory>

namespace {

// Lets unique_ptr give up a GStreamer reference, so that early returns release what they hold.
struct GstObjectUnref {
    void operator()(gpointer object) const { gst_object_unref(object); }
};
typedef std::unique_ptr<GstElement, GstObjectUnref> ElementRef;
typedef std::unique_ptr<GstBus, GstObjectUnref> BusRef;

// The encoded frames as they leave lamemp3enc, collected from fakesink's hand-offs.
void collect(GstElement *, GstBuffer *buffer, GstPad *, gpointer out)
{
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return;
    auto *bytes = static_cast<std::vector<unsigned char> *>(out);
    bytes->insert(bytes->end(), map.data, map.data + map.size);
    gst_buffer_unmap(buffer, &map);
}

}

std::vector<unsigned char> encodeMp3(const std::vector<std::int16_t> &pcm, int channels, float quality,
                                     std::string *error)
{
    // appsrc is driven through its action signals, so no gstreamer-app library is needed.
    GError *parseError = nullptr;
    ElementRef pipeline(gst_parse_launch("appsrc name=pcm format=time ! lamemp3enc name=encoder target=quality"
                                         " encoding-engine-quality=high ! fakesink name=frames"
                                         " signal-handoffs=true sync=false",
                                         &parseError));
    // gst_parse_launch can return a partly built pipeline together with an error, so both are
    // checked.
    if (!pipeline || parseError) {
        *error = parseError ? parseError->message : "the encoding pipeline could not be built";
        if (parseError)
            g_error_free(parseError);
        return {};
    }
    std::vector<unsigned char> encoded;
    ElementRef source(gst_bin_get_by_name(GST_BIN(pipeline.get()), "pcm"));
    ElementRef encoder(gst_bin_get_by_name(GST_BIN(pipeline.get()), "encoder"));
    ElementRef sink(gst_bin_get_by_name(GST_BIN(pipeline.get()), "frames"));
    GstCaps *caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout", G_TYPE_STRING,
                                        "interleaved", "rate", G_TYPE_INT, 44100, "channels", G_TYPE_INT, channels,
                                        nullptr);
    if (channels == 2)
        gst_caps_set_simple(caps, "channel-mask", GST_TYPE_BITMASK, guint64(0x3), nullptr);
    g_object_set(source.get(), "caps", caps, nullptr);
    gst_caps_unref(caps);
    g_object_set(encoder.get(), "quality", quality, nullptr);
    // The callback writes to encoded through this pointer, so the vector must outlive the running
    // pipeline.
    g_signal_connect(sink.get(), "handoff", G_CALLBACK(collect), &encoded);

    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    const gsize bytes = pcm.size() * sizeof(std::int16_t);
    GstBuffer *buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    gst_buffer_fill(buffer, 0, pcm.data(), bytes);
    GST_BUFFER_PTS(buffer) = 0;
    // Samples are divided by channels to get frames: 88200 stereo samples are 44100 frames, one
    // second. The scale function keeps the product from overflowing 64 bits.
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(pcm.size() / std::size_t(channels), GST_SECOND, 44100);
    GstFlowReturn flow = GST_FLOW_OK;
    g_signal_emit_by_name(source.get(), "push-buffer", buffer, &flow);
    // The push-buffer signal, unlike the library call gst_app_src_push_buffer, does not take over
    // the reference, so it is dropped here.
    gst_buffer_unref(buffer);
    // Makes the encoder flush its last frames and brings the end-of-stream message; without it the
    // wait below, which has no timeout, would not end.
    g_signal_emit_by_name(source.get(), "end-of-stream", &flow);

    BusRef bus(gst_element_get_bus(pipeline.get()));
    GstMessage *message = gst_bus_timed_pop_filtered(bus.get(), GST_CLOCK_TIME_NONE,
                                                     GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError *failure = nullptr;
        gst_message_parse_error(message, &failure, nullptr);
        *error = failure->message;
        g_error_free(failure);
        // Part of a sound is thrown away, because an empty result is what tells the caller of a
        // failure.
        encoded.clear();
    }
    gst_message_unref(message);
    // Stops the streaming thread before encoded is returned; an element must also be in the NULL
    // state before its last reference goes.
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return encoded;
}
