#ifndef GSTTYPES_H
#define GSTTYPES_H

// The sound pipelines' GStreamer types, named without pulling GLib's headers into every
// screen's header.
struct _GstBus;
struct _GstElement;
struct _GstMessage;
struct _GstPad;
typedef struct _GstBus GstBus;
typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;
typedef struct _GstPad GstPad;

#endif
