#pragma once

namespace ns::qt {

// Gives every window of the program its icon (on X11 the windows' _NET_WM_ICON), from the
// bundle's app-icon-N.png images; without them the desktop shows its generic icon.
void installApplicationIcon();

}
