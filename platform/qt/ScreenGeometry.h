#pragma once

#include <platform/foundation/Geometry.h>

#include <QRect>

namespace ns::qt {

// ns frames have their origin at the bottom left of the main screen, y upwards; Qt's at the top
// left of the virtual desktop, y downwards. `mainScreen` is the main screen's Qt geometry.
Rect nsRectFromQt(const QRect&, const QRect& mainScreen);
QRect qtRectFromNs(const Rect&, const QRect& mainScreen);

// A Qt rectangle in the X server's pixels. Qt's are device-independent: on a screen with a device
// pixel ratio other than 1 (a high Xft.dpi), they are scaled by it from the screen's origin, which
// Qt keeps where the server has it.
QRect nativeRectFromQt(const QRect&, const QRect& screen, double devicePixelRatio);

}
