/*
 * Queues a pointer move and two clicks on its own display connection, leaving the gap between them
 * to the server's timing.
 */
#include "xmouse.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

XMouse::XMouse()
    : display(XOpenDisplay(nullptr))
{
}

XMouse::~XMouse()
{
    if (display)
        XCloseDisplay(display);
}

bool XMouse::available() const
{
    int event = 0, error = 0, major = 0, minor = 0;
    return display && XTestQueryExtension(display, &event, &error, &major, &minor);
}

void XMouse::clickTwice(QPoint onScreen, int gapMs)
{
    // The server plays the events at their delays, counted from the one before.
    XTestFakeMotionEvent(display, -1, onScreen.x(), onScreen.y(), CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    // The only event with a delay: CurrentTime is 0, so the others follow at once.
    XTestFakeButtonEvent(display, 1, True, static_cast<unsigned long>(gapMs));
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    // Flushes the requests, which could otherwise wait in Xlib's buffer.
    XSync(display, False);
}
