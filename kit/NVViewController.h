#pragma once

#include <platform/foundation/Geometry.h>
#include <platform/ui/ViewController.h>

#include <memory>
#include <optional>
#include <string>

namespace ns {
class Window;
}

class NVNavigationController;
class NVWindowController;

// The base of every page: made by class with controller<C>(), wired to the interface file named
// after C or after its nearest base class that has one; nv_viewDidLoad runs once after that file
// has loaded, however often awakeFromNib arrives.
class NVViewController : public ns::ViewController {
    NS_MAKEABLE_OBJECT(NVViewController, ns::ViewController)
public:
    NVViewController() = default;

    // Makes the class-wide interface-file-name cache, once per process.
    static void setupXibCacheIfNeeded();
    // A new controller of the class (declared with NS_MAKEABLE_OBJECT, so that it can be made by
    // class), wired to its interface file when one was found; the view is not loaded yet.
    static std::shared_ptr<NVViewController> controller(const ns::ClassInfo& cls);
    template<class C>
    static std::shared_ptr<C> controller()
    {
        return std::static_pointer_cast<C>(controller(C::staticClassInfo()));
    }
    // The interface file for the class: the first class from it up (the platform's view controller
    // itself excluded) whose name the main bundle has a file for. The cache is not touched.
    static std::optional<std::string> nibName(const ns::ClassInfo& cls);
    using ns::ViewController::nibName;
    // What the cache holds for a class name (none when it has no entry or does not exist yet).
    static std::optional<std::string> cachedNibName(const std::string& className);

    void awakeFromNib() override;

    bool nv_viewHasLoaded() const { return m_viewHasLoaded; }
    // Set by the owner; when none was set, the window of the view (loading it), else the
    // application's main window.
    std::shared_ptr<ns::Window> parentWindow();
    void setParentWindow(const std::shared_ptr<ns::Window>& window) { m_parentWindow = window; }
    std::shared_ptr<NVWindowController> parentWindowController() const { return m_parentWindowController.lock(); }
    void setParentWindowController(const std::shared_ptr<NVWindowController>& controller) { m_parentWindowController = controller; }
    // NOTE: a back link, not owned: the navigation controller holds this controller in its stack.
    std::shared_ptr<NVNavigationController> navigationController() const { return m_navigationController.lock(); }
    void setNavigationController(const std::shared_ptr<NVNavigationController>& controller) { m_navigationController = controller; }

    // Zero whatever was stored: a subclass that needs a minimum overrides the getter.
    virtual ns::Size viewMinSize() const { return {}; }
    void setViewMinSize(ns::Size size) { m_viewMinSize = size; }
    bool forceResize() const { return m_forceResize; }
    void setForceResize(bool flag) { m_forceResize = flag; }
    bool nv_isVisible() const { return m_isVisible; }
    void setNv_isVisible(bool flag) { m_isVisible = flag; }

    virtual void nv_viewDidLoad() { }
    virtual void nv_viewWillAppear() { }
    virtual void nv_viewDidAppear() { }
    virtual void nv_viewWillDisappear() { }
    virtual void nv_viewDidDisappear() { }

private:
    bool m_viewHasLoaded = false;
    std::weak_ptr<ns::Window> m_parentWindow;
    std::weak_ptr<NVWindowController> m_parentWindowController;
    std::weak_ptr<NVNavigationController> m_navigationController;
    ns::Size m_viewMinSize;
    bool m_forceResize = false;
    bool m_isVisible = false;
};
