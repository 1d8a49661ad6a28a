#pragma once

#include <platform/Geometry.h>

#include <QRect>

namespace ns::qt {

// ns frames have their origin at the bottom left of the main screen, y upwards; Qt's at the top
// left of the virtual desktop, y downwards. `mainScreen` is the main screen's Qt geometry.
Rect nsRectFromQt(const QRect&, const QRect& mainScreen);
QRect qtRectFromNs(const Rect&, const QRect& mainScreen);

}
