/*
 * Finds a pixel size by falling back in steps: RandR's primary output, then the first output that
 * has a size, then the X screen's own dimensions. An invalid QSize means "nothing found" at each
 * step and sends the search on. The object owns the connection, which outlives the query until
 * close(), another query or destruction.
 */
#include "windows/xscreensize.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// The monitor of one RandR output, or an invalid size when it shows nothing.
QSize outputSize(xcb_connection_t *connection, xcb_randr_output_t output)
{
    xcb_randr_get_output_info_reply_t *info = xcb_randr_get_output_info_reply(
        connection, xcb_randr_get_output_info(connection, output, XCB_CURRENT_TIME), nullptr);
    QSize size;
    // An output without a CRTC displays nothing. A failed request gives a null reply, which also
    // leaves the size invalid.
    if (info && info->crtc != XCB_NONE) {
        xcb_randr_get_crtc_info_reply_t *crtc = xcb_randr_get_crtc_info_reply(
            connection, xcb_randr_get_crtc_info(connection, info->crtc, XCB_CURRENT_TIME), nullptr);
        if (crtc && crtc->width > 0 && crtc->height > 0)
            size = QSize(crtc->width, crtc->height);
        std::free(crtc);
    }
    // The caller owns xcb replies; free() accepts the null of a failed one.
    std::free(info);
    return size;
}

QSize monitorSize(xcb_connection_t *connection, xcb_window_t root)
{
    xcb_randr_get_output_primary_reply_t *primary =
        xcb_randr_get_output_primary_reply(connection, xcb_randr_get_output_primary(connection, root), nullptr);
    QSize size;
    if (primary && primary->output != XCB_NONE)
        size = outputSize(connection, primary->output);
    std::free(primary);
    if (size.isValid())
        return size;
    xcb_randr_get_screen_resources_current_reply_t *resources = xcb_randr_get_screen_resources_current_reply(
        connection, xcb_randr_get_screen_resources_current(connection, root), nullptr);
    if (resources) {
        const xcb_randr_output_t *outputs = xcb_randr_get_screen_resources_current_outputs(resources);
        const int count = xcb_randr_get_screen_resources_current_outputs_length(resources);
        for (int i = 0; i < count && !size.isValid(); ++i)
            size = outputSize(connection, outputs[i]);
    }
    std::free(resources);
    return size;
}

} // namespace

XScreenQuery::~XScreenQuery()
{
    close();
}

void XScreenQuery::close()
{
    if (connection)
        xcb_disconnect(connection);
    // Cleared so that a second close(), such as the destructor's, does not disconnect twice.
    connection = nullptr;
}

QSize XScreenQuery::primarySize()
{
    close();
    int screenNumber = 0;
    connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect() returns an object even when it fails, and that too must be disconnected.
    if (xcb_connection_has_error(connection)) {
        close();
        return QSize();
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The display name chooses the screen number; its root is reached by stepping through the
    // list.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    QSize size;
    if (screens.rem) {
        const xcb_screen_t *screen = screens.data;
        // This reply belongs to the connection's cache and must not be freed, unlike those above.
        const xcb_query_extension_reply_t *randr = xcb_get_extension_data(connection, &xcb_randr_id);
        if (randr && randr->present)
            size = monitorSize(connection, screen->root);
        if (!size.isValid())
            size = QSize(screen->width_in_pixels, screen->height_in_pixels);
    }
    return size;
}
