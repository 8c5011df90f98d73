#pragma once

// The race's engine sound seen from a test: its pipeline, bus, elements and watch.
#include "race/glwidget.h"

struct EngineSoundProbe
{
    static GstElement *pipeline(const GLWidget *view) { return view->enginePipeline; }
    static GstBus *bus(const GLWidget *view) { return view->engineBus; }
    static QVector<GstElement *> elements(const GLWidget *view)
    {
        return {view->engineSource, view->engineParser, view->engineDecoder, view->engineConverter,
                view->engineSpeed, view->engineSink};
    }
    static GstElement *speed(const GLWidget *view) { return view->engineSpeed; }
    static GstElement *source(const GLWidget *view) { return view->engineSource; }
    static GstElement *sink(const GLWidget *view) { return view->engineSink; }
    static int watch(GstMessage *message) { return GLWidget::engineBusWatch(nullptr, message, nullptr); }
};
