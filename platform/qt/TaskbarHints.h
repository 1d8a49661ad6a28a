#pragma once

#include <cstdint>

struct _XDisplay;

namespace ns::qt {

// Keeps an X window out of the taskbar and the window switcher, or lets it back in: the EWMH
// states _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER. A mapped window under a window
// manager asks the manager (which owns the state then); otherwise the window's own property is
// written, which a manager takes over when it maps the window.
void setSkipsTaskbar(_XDisplay*, std::uint64_t window, bool skip, bool mapped, bool managed);

}
