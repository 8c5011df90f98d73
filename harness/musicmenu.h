#pragma once

// The menu music from a test: a menu playing another file, its Music box clicked as the
// player clicks it, and its pipeline settling in a state.
#include "sound/menumusic.h"
#include "ui/mainwidget.h"

#include <gst/gst.h>

#include <QCheckBox>
#include <QtTest>

// The menu's music seen from a test: its pipeline, bus and elements, none until it is built.
struct MusicProbe
{
    static GstElement *pipeline(const mainWidget *menu) { return menu->music ? menu->music->pipeline() : nullptr; }
    static GstBus *bus(const mainWidget *menu) { return menu->music ? menu->music->bus() : nullptr; }
    static GstElement *element(const mainWidget *menu, MusicElement which)
    {
        return menu->music ? menu->music->element(int(which)) : nullptr;
    }
    static GstElement *source(const mainWidget *menu) { return element(menu, MusicElement::source); }
    static GstElement *parser(const mainWidget *menu) { return element(menu, MusicElement::parser); }
    static GstElement *decoder(const mainWidget *menu) { return element(menu, MusicElement::decoder); }
    static GstElement *converter(const mainWidget *menu) { return element(menu, MusicElement::converter); }
    static GstElement *sink(const mainWidget *menu) { return element(menu, MusicElement::sink); }
};

namespace {

MusicFactories musicFrom(const char *location)
{
    MusicFactories parts;
    parts.location = location;
    return parts;
}

// A check box spans the menu's width, but only its mark and label take a click.
void clickMark(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
}

// The menu's music is built after its first frame, or once the event loop runs for a menu
// not shown.
bool musicBuilt(const mainWidget *menu)
{
    return QTest::qWaitFor([menu] { return MusicProbe::pipeline(menu) != nullptr; }, 10000);
}

bool settlesIn(GstElement *pipeline, GstState wanted)
{
    return QTest::qWaitFor([&] {
        GstState state = GST_STATE_VOID_PENDING;
        gst_element_get_state(pipeline, &state, nullptr, 0);
        return state == wanted;
    }, 10000);
}

} // namespace
