#pragma once

// Looking at the game's sound pipelines from a test: what they print, how they are linked,
// where they play, how often they start again, and whether they are gone.
#include "sound/clippedframes.h"

#include <gst/gst.h>

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QtTest>

// Everything printed through g_print while it lives, one entry a call.
class PrintCapture
{
public:
    PrintCapture() { previous = g_set_print_handler(&PrintCapture::keep); }
    ~PrintCapture() { g_set_print_handler(previous); }
    PrintCapture(const PrintCapture &) = delete;
    PrintCapture &operator=(const PrintCapture &) = delete;

    static QStringList &printed()
    {
        static QStringList lines;
        return lines;
    }
    static int count(const QString &text) { return int(printed().count(text)); }

private:
    static void keep(const gchar *text) { printed().append(QString::fromUtf8(text)); }
    GPrintFunc previous = nullptr;
};

// Becomes null when the object it watches is finalized.
class Released
{
public:
    explicit Released(gpointer object) : watched(object)
    {
        if (watched)
            g_object_add_weak_pointer(G_OBJECT(watched), &watched);
    }
    ~Released()
    {
        if (watched)
            g_object_remove_weak_pointer(G_OBJECT(watched), &watched);
    }
    Released(const Released &) = delete;
    Released &operator=(const Released &) = delete;
    bool gone() const { return watched == nullptr; }

private:
    gpointer watched;
};

inline QString factoryOf(GstElement *element)
{
    GstElementFactory *factory = gst_element_get_factory(element);
    return factory ? QString::fromUtf8(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory))) : QString();
}

// The element names from the start of the row to element, following the links upstream.
inline QStringList rowEndingAt(GstElement *element)
{
    QStringList names;
    while (element) {
        names.prepend(QString::fromUtf8(GST_OBJECT_NAME(element)));
        GstPad *sink = gst_element_get_static_pad(element, "sink");
        GstPad *peer = sink ? gst_pad_get_peer(sink) : nullptr;
        GstElement *upstream = peer ? gst_pad_get_parent_element(peer) : nullptr;
        if (peer)
            gst_object_unref(peer);
        if (sink)
            gst_object_unref(sink);
        if (upstream)
            gst_object_unref(upstream);  // the pipeline keeps it alive
        element = upstream;
    }
    return names;
}

inline GstState targetState(GstElement *pipeline)
{
    return GstState(GST_STATE_TARGET(pipeline));
}

inline double positionSeconds(GstElement *pipeline)
{
    gint64 position = -1;
    if (!gst_element_query_position(pipeline, GST_FORMAT_TIME, &position))
        return -1.0;
    return double(position) / GST_SECOND;
}

// When, in milliseconds from the call, the pipeline starts its file again within the given
// time, seen as its position falling back towards the start.
inline QVector<qint64> restartsWithin(GstElement *pipeline, int milliseconds, int busyMsPerPass = 0)
{
    QVector<qint64> restarts;
    double last = -1.0;
    // A slow frame in every pass of the event loop, as a race drawing on a slow machine has:
    // a timer that fires whenever the loop is idle and then keeps it busy.
    QTimer slowFrames;
    QObject::connect(&slowFrames, &QTimer::timeout, [busyMsPerPass] { QThread::msleep(busyMsPerPass); });
    if (busyMsPerPass > 0)
        slowFrames.start(0);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QTest::qWait(20);
        const double now = positionSeconds(pipeline);
        if (now < 0.0)
            continue;
        if (last >= 0.0 && now < last - 0.2)
            restarts.append(clock.elapsed());
        last = now;
    }
    return restarts;
}

// The restart times as a text for the test's log.
inline QString restartText(const QVector<qint64> &restarts)
{
    QStringList times;
    for (qint64 t : restarts)
        times << QString::number(t);
    return QString("%1 restarts in 5 s, at %2 ms").arg(restarts.size()).arg(times.join(", "));
}

// A tone of the given length encoded as the game's files are, with lamemp3enc.
inline bool writeShortMp3(const QString &path, double seconds)
{
    const int buffers = int(seconds * 44100 / 1024);
    const QByteArray description = "audiotestsrc num-buffers=" + QByteArray::number(buffers)
                                   + " samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=1"
                                     " ! lamemp3enc ! filesink location=\"" + path.toUtf8() + "\"";
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.constData(), &error);
    if (error) {
        g_error_free(error);
        if (pipeline)
            gst_object_unref(pipeline);
        return false;
    }
    GstBus *bus = gst_element_get_bus(pipeline);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstMessage *message = gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND,
                                                     GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ended = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message)
        gst_message_unref(message);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(bus);
    gst_object_unref(pipeline);
    return ended;
}

// GStreamer's own text for the error that a pipeline of the description runs into; empty
// when it plays to its end within the time given.
inline QString errorTextOf(const char *description, int seconds = 60)
{
    GstElement *pipeline = gst_parse_launch(description, nullptr);
    // A decoder named so decodes the game's loops as the game does.
    if (GstElement *decoder = gst_bin_get_by_name(GST_BIN(pipeline), "decoder")) {
        passWholeClippedFrames(decoder);
        gst_object_unref(decoder);
    }
    GstBus *bus = gst_element_get_bus(pipeline);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    QString text = QStringLiteral("neither an error nor the end");
    GstMessage *message = gst_bus_timed_pop_filtered(bus, seconds * GST_SECOND,
                                                     GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS)
        text.clear();
    if (message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError *error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        text = QString::fromUtf8(error->message);
        g_error_free(error);
    }
    if (message)
        gst_message_unref(message);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(bus);
    gst_object_unref(pipeline);
    return text;
}
