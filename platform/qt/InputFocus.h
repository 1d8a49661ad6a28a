#pragma once

namespace ns::qt {

// Whether the X server's input focus has gone to a window that is not this program's: another
// program's, the window manager's own, or none at all. A window manager's grab for a move, a menu
// of ours and a dialog of ours leave it on one of our windows. False off X11.
bool inputFocusIsElsewhere();

}
