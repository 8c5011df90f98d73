#ifndef XSCREENSIZE_H
#define XSCREENSIZE_H

#include <QSize>

struct xcb_connection_t;

// Asks the X server for the size in pixels of its primary monitor (as RandR names it, or the
// first lit one), or of its whole screen where RandR tells nothing, before the application
// exists. The connection stays open until close(), to be called once the application has
// its own: a server left by its last client resets itself, and the application's connection
// would wait for that.
class XScreenQuery
{
public:
    XScreenQuery() = default;
    ~XScreenQuery();
    XScreenQuery(const XScreenQuery &) = delete;
    XScreenQuery &operator=(const XScreenQuery &) = delete;

    // An invalid size without an X display.
    QSize primarySize();
    void close();

private:
    xcb_connection_t *connection = nullptr;
};

#endif
