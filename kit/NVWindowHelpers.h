#pragma once

#include <platform/foundation/Geometry.h>

namespace ns {
class Window;
}

// Additions to windows: resizing to a content size with the top edge and the horizontal centre
// kept, the resizable style, and full screen.

// The window frame that gives the content view (of `contentViewSize`, less `borderThickness` in
// height) the wanted size: the top edge stays, the horizontal centre stays, nothing is rounded.
ns::Rect nv_frameForContentSize(ns::Size contentViewSize, ns::Rect windowFrame, ns::Size wanted, double borderThickness);

// The content view's width, and its height less 37 points; a window without a content view
// counts as a zero rectangle.
ns::Size nv_contentSize(ns::Window&);
// Animated over 0.1 s through the window's animator.
void nv_setContentSize(ns::Window&, ns::Size size, bool animated, double customBorderThickness);
void nv_setContentSize(ns::Window&, ns::Size size, bool animated);
// The same frame through the window's own animated resize.
void nv_originalSetContentSize(ns::Window&, ns::Size size, bool animated);
void nv_setResizable(ns::Window&, bool flag);
// The collection behaviour becomes exactly "joins all spaces" and "full-screen primary", or the
// first alone.
void nv_enableFullScreen(ns::Window&);
void nv_disableFullScreen(ns::Window&);
bool nv_isFullScreen(const ns::Window&);
