/*
 * Reads one window id from the root window's _NET_SUPPORTING_WM_CHECK property; a missing
 * property, another type or a failed request all count as no window manager.
 */
#include <platform/qt/WindowManager.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace ns::qt {

bool hasWindowManager(Display* display)
{
    if (!display)
        return false;
    // True looks the atom up without creating it: if no client has named it, the property cannot
    // be set.
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data);
    if (data)
        XFree(data);
    return status == Success && type == XA_WINDOW && count == 1;
}

}
