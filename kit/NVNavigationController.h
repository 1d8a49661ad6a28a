#pragma once

#include <platform/Object.h>

// The navigation controller as the controller bases see it: a holder of view controllers that is
// told whether its view is the one shown.
class NVNavigationController : public ns::Object {
    NS_OBJECT(NVNavigationController, ns::Object)
public:
    bool isVisible() const { return m_isVisible; }
    virtual void setIsVisible(bool visible) { m_isVisible = visible; }

private:
    bool m_isVisible = false;
};
