/*
 * Answers questions about the X server and tells whether a compositing manager or a tray runs on a
 * screen. Both announce themselves by owning a selection whose name ends in the screen number, so
 * one pair of helpers builds the atom and sets up the XFixes watch for either.
 */
#include <platform/qt/X11Display.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <xcb/xcb.h>

#include <string>

namespace ns::qt {

namespace {

Atom selectionAtom(Display* display, const char* prefix, int screen)
{
    std::string name = prefix + std::to_string(screen);
    return XInternAtom(display, name.c_str(), False);
}

constexpr const char* kCompositingSelection = "_NET_WM_CM_S";
constexpr const char* kTraySelection = "_NET_SYSTEM_TRAY_S";

std::optional<int> watchSelection(Display* display, int screen, const char* prefix)
{
    int eventBase = 0;
    int errorBase = 0;
    if (!display || !XFixesQueryExtension(display, &eventBase, &errorBase))
        return std::nullopt;
    int major = 5;
    int minor = 0;
    // XFixes expects a client to state its version before it makes other requests of the
    // extension.
    XFixesQueryVersion(display, &major, &minor);
    XFixesSelectSelectionInput(display, RootWindow(display, screen), selectionAtom(display, prefix, screen),
        XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask | XFixesSelectionClientCloseNotifyMask);
    // Sends the request now rather than leaving it in Xlib's buffer, where a change of owner could
    // be missed.
    XFlush(display);
    // The server assigns the extension's event base, so the type is known only at run time.
    return eventBase + XFixesSelectionNotify;
}

}

bool canOpenDisplay()
{
    // A bare connection: Xlib's set-up of a display costs more and is thrown away at once.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect() returns an object even on failure: the error has to be asked for, and the
    // object freed either way.
    bool connected = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return connected;
}

int defaultScreen(Display* display)
{
    return DefaultScreen(display);
}

bool hasCompositingManager(Display* display, int screen)
{
    return display && XGetSelectionOwner(display, selectionAtom(display, kCompositingSelection, screen)) != None;
}

std::optional<int> watchCompositingManager(Display* display, int screen)
{
    return watchSelection(display, screen, kCompositingSelection);
}

std::string systemTraySelection(int screen)
{
    return kTraySelection + std::to_string(screen);
}

bool hasSystemTray(Display* display, int screen)
{
    return display && XGetSelectionOwner(display, selectionAtom(display, kTraySelection, screen)) != None;
}

std::optional<int> watchSystemTray(Display* display, int screen)
{
    return watchSelection(display, screen, kTraySelection);
}

}
