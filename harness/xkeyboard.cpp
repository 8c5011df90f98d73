/*
 * Turns keysym names into key codes and plays them to the X server one event at a time, keeping a
 * list of the keys still down so that destruction can release them.
 */
#include "xkeyboard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

XKeyboard::XKeyboard()
    : display(XOpenDisplay(nullptr))
{
}

XKeyboard::~XKeyboard()
{
    if (!display)
        return;
    // A copy, because release() takes keys out of held while the loop runs.
    const QList<QByteArray> stillHeld = held;
    for (const QByteArray &keysym : stillHeld)
        release(keysym);
    XCloseDisplay(display);
}

bool XKeyboard::available() const
{
    int event = 0, error = 0, major = 0, minor = 0;
    return display && XTestQueryExtension(display, &event, &error, &major, &minor);
}

void XKeyboard::press(const QByteArray &keysym)
{
    send(keysym, true);
    held << keysym;
}

void XKeyboard::release(const QByteArray &keysym)
{
    send(keysym, false);
    // Drops every entry for the key, so one pressed twice is forgotten after one release.
    held.removeAll(keysym);
}

void XKeyboard::tap(const QByteArray &keysym)
{
    press(keysym);
    release(keysym);
}

void XKeyboard::focus(unsigned long window)
{
    XSetInputFocus(display, Window(window), RevertToPointerRoot, CurrentTime);
    XSync(display, False);
}

void XKeyboard::send(const QByteArray &keysym, bool down)
{
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym.constData()));
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XSync(display, False);
}
