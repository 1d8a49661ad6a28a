/*
 * Changes a window's taskbar and pager states by one of two routes: a client message to the root
 * window, or a read, edit and replace of the window's own atom list. Nothing is kept between
 * calls, so the caller says which route fits.
 */
#include <platform/qt/TaskbarHints.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace ns::qt {

namespace {

struct States {
    Atom state;
    Atom skipTaskbar;
    Atom skipPager;
};

States statesOf(Display* display)
{
    return { XInternAtom(display, "_NET_WM_STATE", False), XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
        XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False) };
}

// A property that is absent, or of another type or format, gives an empty list.
std::vector<Atom> readStates(Display* display, ::Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Atom> states;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, XA_ATOM, &type, &format, &count, &after, &data) == Success && data
        && type == XA_ATOM && format == 32) {
        // Xlib hands over format 32 items as C longs, the size of Atom, even where a long has 64
        // bits.
        auto* atoms = reinterpret_cast<Atom*>(data);
        states.assign(atoms, atoms + count);
    }
    if (data)
        XFree(data);
    return states;
}

}

void setSkipsTaskbar(Display* display, std::uint64_t window, bool skip, bool mapped, bool managed)
{
    if (!display || !window)
        return;
    auto atoms = statesOf(display);
    if (mapped && managed) {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atoms.state;
        event.xclient.format = 32;
        event.xclient.data.l[0] = skip ? 1 : 0; // add or remove
        event.xclient.data.l[1] = static_cast<long>(atoms.skipTaskbar);
        event.xclient.data.l[2] = static_cast<long>(atoms.skipPager);
        event.xclient.data.l[3] = 1; // from an application
        // A window manager selects SubstructureRedirect on the root, so this mask brings it the
        // event.
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        return;
    }
    auto states = readStates(display, window, atoms.state);
    // Taking both out first avoids duplicates and keeps other states: from {A, skipTaskbar}, skip
    // writes {A, skipTaskbar, skipPager}, and no skip writes {A}.
    std::erase_if(states, [&](Atom a) { return a == atoms.skipTaskbar || a == atoms.skipPager; });
    if (skip) {
        states.push_back(atoms.skipTaskbar);
        states.push_back(atoms.skipPager);
    }
    XChangeProperty(display, window, atoms.state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(states.data()),
        static_cast<int>(states.size()));
}

}
