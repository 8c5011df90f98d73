#pragma once

// Clicks made on the X display the tests run on, through its XTEST extension: they reach the
// game as a touch screen's or a mouse's do, through the server's choice of window under the
// pointer and the toolkit's own reading of them.
#include <QPoint>

class XMouse
{
public:
    XMouse();
    ~XMouse();
    XMouse(const XMouse &) = delete;
    XMouse &operator=(const XMouse &) = delete;

    // The display opened and it offers XTEST.
    bool available() const;

    // Two clicks of the first button at a point of the screen, the second pressed
    // `gapMs` milliseconds after the first is released, both handed to the server at once.
    void clickTwice(QPoint onScreen, int gapMs);

private:
    struct _XDisplay *display = nullptr;
};
