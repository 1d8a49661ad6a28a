#pragma once

#include <platform/foundation/Geometry.h>
#include <platform/foundation/Object.h>
#include <platform/ui/InterfaceObject.h>

#include <memory>
#include <vector>

namespace ns {
class View;
class Window;
}

class NVViewController;
class NVWindowController;

// A stack of view controllers whose top one is shown in a container view, with a sliding push
// (from the right going forward, from the left going back), the appearance hooks, the window handed
// on, and the window enlarged to a controller's minimum size. Only interface files make one: its
// outlets are "view" (the container), "window" and "windowController".
//
// Pushes and pops return at once and do their switch (and, for a push and popToRoot, their change
// of the stack) in work queued on the main queue, in the order they were asked for.
class NVNavigationController : public ns::Object, public ns::InterfaceObject {
    NS_MAKEABLE_OBJECT(NVNavigationController, ns::Object)
public:
    using Controllers = std::vector<std::shared_ptr<NVViewController>>;

    NVNavigationController() = default;

    const std::shared_ptr<ns::View>& view() const { return m_view; }
    // Where the system has stack views the container becomes layer-backed.
    void setView(std::shared_ptr<ns::View> view);
    // The window controller's window when there is one, else the window set here.
    std::shared_ptr<ns::Window> window() const;
    void setWindow(std::shared_ptr<ns::Window> window) { m_window = std::move(window); }
    std::shared_ptr<NVWindowController> windowController() const { return m_windowController.lock(); }
    void setWindowController(const std::shared_ptr<NVWindowController>& controller) { m_windowController = controller; }

    bool isVisible() const { return m_isVisible; }
    // Also tells every controller of the stack.
    virtual void setIsVisible(bool visible);

    Controllers viewControllers() const { return m_stack; }
    const Controllers& viewControllerStack() const { return m_stack; }
    void setViewControllerStack(Controllers stack) { m_stack = std::move(stack); }
    const std::shared_ptr<NVViewController>& currentViewController() const { return m_current; }
    ns::Size originalMinSize() const { return m_originalMinSize; }
    void setOriginalMinSize(ns::Size size) { m_originalMinSize = size; }

    // The stack becomes `controllers`, and the last is shown as by a push. An empty list empties
    // the stack and shows nothing new.
    void setViewControllers(const Controllers& controllers, bool animated = true);
    void setCurrentViewController(const std::shared_ptr<NVViewController>& controller) { setCurrentViewController(controller, true, false); }
    // The switch; the stack is not touched. Nothing happens for the controller already shown or
    // for none.
    void setCurrentViewController(const std::shared_ptr<NVViewController>& controller, bool animated, bool isPop);

    void pushViewController(const std::shared_ptr<NVViewController>& controller, bool animated);
    // Removes the top at once and answers the new top, which the queued switch shows; with fewer
    // than two controllers nothing is removed or shown and the answer is none.
    std::shared_ptr<NVViewController> popViewControllerAnimated(bool animated);
    // Answers the root; the queued work cuts the stack down to it and shows it.
    std::shared_ptr<NVViewController> popToRootViewControllerAnimated(bool animated);
    void popToController(const std::shared_ptr<NVViewController>& controller, bool animated);

    // Enlarges the window to the controller's minimum size when the container is not already
    // larger in both directions (or always, when the controller forces it); answers whether it did.
    bool resizeWindowIfNeededForViewController(const std::shared_ptr<NVViewController>& controller, bool animated);
    void configureViewController(const std::shared_ptr<NVViewController>& controller);

    bool setInterfaceReference(const std::string& name, const std::shared_ptr<ns::Object>& object) override;

    // The slide's length.
    static constexpr double TransitionDuration = static_cast<double>(0.15f);

private:
    std::shared_ptr<NVNavigationController> self();

    bool m_isVisible = false;
    std::weak_ptr<NVWindowController> m_windowController;
    std::shared_ptr<ns::Window> m_window;
    std::shared_ptr<ns::View> m_view;
    std::shared_ptr<NVViewController> m_current;
    Controllers m_stack;
    ns::Size m_originalMinSize;
};
