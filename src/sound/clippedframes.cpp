#include "sound/clippedframes.h"

#include <gst/audio/audio.h>

FrameClipping clippingKeepingOneSample(FrameClipping clipping, std::uint64_t samples)
{
    if (samples == 0 || clipping.start + clipping.end < samples)
        return clipping;
    // Keep the frame's last sample before any clipped end: its place in the stream stays
    // where the header says the loop's audio is.
    if (clipping.end >= samples)
        return {0, samples - 1};
    return {samples - 1 - clipping.end, clipping.end};
}

namespace {

// Samples in one MPEG audio frame of the stream the pad takes. (The parser gives a frame
// that is clipped whole no duration, so the count comes from the stream's layer and version.)
std::uint64_t frameSamples(GstPad *pad)
{
    GstCaps *caps = gst_pad_get_current_caps(pad);
    if (!caps)
        return 0;
    const GstStructure *stream = gst_caps_get_structure(caps, 0);
    int layer = 0;
    int version = 0;
    gst_structure_get_int(stream, "layer", &layer);
    gst_structure_get_int(stream, "mpegaudioversion", &version);
    gst_caps_unref(caps);
    switch (layer) {
    case 1:
        return 384;
    case 2:
        return 1152;
    case 3:
        return version == 1 ? 1152 : 576;
    default:
        return 0;
    }
}

GstPadProbeReturn keepOneSample(GstPad *pad, GstPadProbeInfo *info, gpointer)
{
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstAudioClippingMeta *meta = buffer ? gst_buffer_get_audio_clipping_meta(buffer) : nullptr;
    if (!meta || meta->format != GST_FORMAT_DEFAULT)
        return GST_PAD_PROBE_OK;
    const std::uint64_t samples = frameSamples(pad);
    const FrameClipping kept = clippingKeepingOneSample({meta->start, meta->end}, samples);
    if (kept.start == meta->start && kept.end == meta->end)
        return GST_PAD_PROBE_OK;
    buffer = gst_buffer_make_writable(buffer);
    meta = gst_buffer_get_audio_clipping_meta(buffer);
    meta->start = kept.start;
    meta->end = kept.end;
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return GST_PAD_PROBE_OK;
}

// The sample left of a frame clipped whole does not belong to the loop: the decoder was
// still priming on the lead-in. Every other frame gives hundreds of samples, so a buffer of
// one sample is dropped on its way out.
GstPadProbeReturn dropLoneSample(GstPad *pad, GstPadProbeInfo *info, gpointer)
{
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstCaps *caps = buffer ? gst_pad_get_current_caps(pad) : nullptr;
    if (!caps)
        return GST_PAD_PROBE_OK;
    GstAudioInfo format;
    const bool known = gst_audio_info_from_caps(&format, caps);
    gst_caps_unref(caps);
    if (known && GST_AUDIO_INFO_BPF(&format) > 0 && gst_buffer_get_size(buffer) == gsize(GST_AUDIO_INFO_BPF(&format)))
        return GST_PAD_PROBE_DROP;
    return GST_PAD_PROBE_OK;
}

void addProbe(GstElement *element, const char *padName, GstPadProbeCallback probe)
{
    GstPad *pad = gst_element_get_static_pad(element, padName);
    if (!pad)
        return;
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, probe, nullptr, nullptr);
    gst_object_unref(pad);
}

} // namespace

void passWholeClippedFrames(GstElement *decoder)
{
    if (!decoder)
        return;
    addProbe(decoder, "sink", keepOneSample);
    addProbe(decoder, "src", dropLoneSample);
}
