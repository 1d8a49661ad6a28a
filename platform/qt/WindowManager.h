#pragma once

struct _XDisplay;

namespace ns::qt {

// Whether a window manager runs on the connection's screen: it announces itself on the root
// window (_NET_SUPPORTING_WM_CHECK). Always false without an X connection.
bool hasWindowManager(_XDisplay*);

}
