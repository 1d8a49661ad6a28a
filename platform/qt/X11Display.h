#pragma once

#include <optional>
#include <string>

struct _XDisplay;

namespace ns::qt {

// Whether the X server named by $DISPLAY accepts a connection (Qt aborts when it does not).
bool canOpenDisplay();

// The default X screen of the connection.
int defaultScreen(_XDisplay*);

// Whether a compositing manager runs on the X screen: it owns the _NET_WM_CM_S<screen> selection.
bool hasCompositingManager(_XDisplay*, int screen);

// Asks for XFixes notices whenever that selection changes owner or its owner goes away. Answers
// the event type with which those notices arrive, or none without the extension.
std::optional<int> watchCompositingManager(_XDisplay*, int screen);

// Whether an XEmbed system tray runs on the X screen: it owns the _NET_SYSTEM_TRAY_S<screen>
// selection. The watch works as the compositing manager's does.
bool hasSystemTray(_XDisplay*, int screen);
std::string systemTraySelection(int screen);
std::optional<int> watchSystemTray(_XDisplay*, int screen);

}
