#pragma once

// The race's engine sound seen from a test: its pipeline, bus, elements and watch. A race
// with audio off has none of them.
#include "race/glwidget.h"

#include <QVector>

struct EngineSoundProbe
{
    static const EngineSound *sound(const GLWidget *view) { return view->engineSound.get(); }
    static GstElement *pipeline(const GLWidget *view) { return sound(view) ? sound(view)->enginePipeline() : nullptr; }
    static GstBus *bus(const GLWidget *view) { return sound(view) ? sound(view)->engineBus() : nullptr; }
    static QVector<GstElement *> elements(const GLWidget *view)
    {
        const EngineSound *engine = sound(view);
        if (!engine)
            return QVector<GstElement *>(6, nullptr);
        return {engine->engineSource(), engine->engineParser(), engine->engineDecoder(), engine->engineConverter(),
                engine->engineSpeed(), engine->engineSink()};
    }
    static GstElement *speed(const GLWidget *view) { return sound(view) ? sound(view)->engineSpeed() : nullptr; }
    static GstElement *source(const GLWidget *view) { return sound(view) ? sound(view)->engineSource() : nullptr; }
    static GstElement *sink(const GLWidget *view) { return sound(view) ? sound(view)->engineSink() : nullptr; }
    static int watch(GstMessage *message) { return GLWidget::engineBusWatch(nullptr, message, nullptr); }
};
