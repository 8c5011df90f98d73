// Drives the real program started with QT_NO_GLIB set: the sounds' bus watches must still
// run in the application's event loop, so the program ends by itself once a watch has seen
// the end of a short stream.
#include "ui/mainwidget.h"

#include <gst/gst.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

GstElement *stream = nullptr;

void finish(bool passed, const char *what)
{
    std::printf("%s: %s\n%d passed, %d failed\n", passed ? "PASS" : "FAIL", what, passed ? 1 : 0, passed ? 0 : 1);
    std::fflush(stdout);
    if (stream) {
        gst_element_set_state(stream, GST_STATE_NULL);
        gst_object_unref(stream);
        stream = nullptr;
    }
    if (!passed)
        QCoreApplication::exit(1);
    else if (theMainWidget)
        theMainWidget->close();  // the last window: the program ends with exit code 0
}

gboolean watchStream(GstBus *, GstMessage *message, gpointer)
{
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS)
        finish(true, "a bus watch ran in the application's event loop");
    return GST_MESSAGE_TYPE(message) != GST_MESSAGE_EOS;
}

void playShortStream()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || !dispatcher->inherits("QEventDispatcherGlib")) {
        finish(false, "the event loop does not run GLib's main context");
        return;
    }
    // The menu starts GStreamer with its music, after its first frame; this stream may come first.
    gst_init(nullptr, nullptr);
    stream = gst_parse_launch("audiotestsrc num-buffers=4 ! fakesink", nullptr);
    GstBus *bus = gst_element_get_bus(stream);
    gst_bus_add_watch(bus, watchStream, nullptr);
    gst_object_unref(bus);
    gst_element_set_state(stream, GST_STATE_PLAYING);
}

void startDriver()
{
    QTimer::singleShot(0, playShortStream);
    QTimer::singleShot(30000, [] {
        std::printf("FAIL: no bus watch ran within 30 s\n0 passed, 1 failed\n");
        std::fflush(stdout);
        std::_Exit(2);
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)
