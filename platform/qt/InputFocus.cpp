/*
 * Asks the X server which window has the input focus and tells from its id whether this connection
 * made it.
 */
#include <platform/qt/InputFocus.h>

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace ns::qt {

bool inputFocusIsElsewhere()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    auto* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    auto* reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    if (!reply)
        return false;
    xcb_window_t focus = reply->focus;
    std::free(reply);
    if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return true;
    // Every window this connection made carries its resource base.
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // With base 0x04400000 and mask 0x001fffff, 0x04400007 is ours; 0x02600007 leaves 0x02600000
    // and is not.
    return (focus & ~setup->resource_id_mask) != setup->resource_id_base;
}

}
