#pragma once

#include <platform/foundation/Geometry.h>

#include <memory>

namespace ns {

class View;

// view->animator()->setFrame(r): inside an animation group the frame slides there over the group's
// duration (outside one, over the default duration), from the frame shown now, on the device-pixel
// grid of the view's window; it replaces a running slide of the view. A duration of 0 sets it at once.
class ViewAnimator {
public:
    explicit ViewAnimator(std::weak_ptr<View> view) : m_view(std::move(view)) { }
    void setFrame(Rect frame);

private:
    std::weak_ptr<View> m_view;
};

}
