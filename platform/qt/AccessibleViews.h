#pragma once

namespace ns {
class View;
class Window;
}

namespace ns::qt {

// Assistive technology (AT-SPI on the desktop) sees each real window as a window element whose
// children are the window's view elements (AccessibilityElement): role, name, value, state and
// actions (press, toggle, increase and decrease), through Qt's accessibility interfaces.
// Installed once, at the backend's start.
void installAccessibleViews();

// The focus moved to another view of the window: assistive technology hears of it.
void announceFocusChange(Window&);
// A user changed the view's value or state: assistive technology hears of both.
void announceChange(View&);

}
