#pragma once

#include <platform/ui/Window.h>
#include <platform/ui/Event.h>
#include <platform/ui/WindowController.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

// The base of controllers whose window comes from the interface file named after their class. Once
// that file has loaded it gives the window the standard light appearance where the system has
// appearances, prepares swipe detection when asked for, and runs nv_viewDidLoad once. It shows its
// window as a sheet with four hooks around it.
class NVWindowController : public ns::WindowController {
    NS_OBJECT(NVWindowController, ns::WindowController)
public:
    NVWindowController() : ns::WindowController({ }) { }

    // A new controller of the class, wired to the window interface file of the class's own name.
    template<class C>
    static std::shared_ptr<C> controller()
    {
        auto instance = std::make_shared<C>();
        instance->setWindowNibName(instance->className());
        return instance;
    }

    void awakeFromNib() override;
    virtual void nv_viewDidLoad() { }
    bool nvViewIsLoaded() const { return m_viewIsLoaded; }

    virtual void nv_sheetWillAppear() { }
    virtual void nv_sheetDidAppear() { }
    virtual void nv_sheetWillDisappear() { }
    virtual void nv_sheetDidDisappear() { }
    void beginSheetInWindow(const std::shared_ptr<ns::Window>& window);
    void closeSheet();
    // The sheet's end: orders the sheet out; the code and the context are not used.
    void didEndSheet(ns::Window& sheet, ns::ModalResponse returnCode, const void* contextInfo);

    // NO in the base: a subclass that wants swipes answers YES.
    virtual bool wantsSwipeEvents() const { return false; }
    // The touches recorded at a gesture's start, by identity; none until awakeFromNib made the
    // map (only when swipes are wanted).
    const std::optional<std::map<std::uint64_t, ns::Touch>>& touchesDictionary() const { return m_touches; }
    void beginGestureWithEvent(const ns::Event&) override;
    void endGestureWithEvent(const ns::Event&) override;
    virtual void didSwipeBack() { }
    virtual void didSwipeForward() { }

    std::shared_ptr<ns::Window> parentWindow() const { return m_parentWindow.lock(); }
    void setParentWindow(const std::shared_ptr<ns::Window>& window) { m_parentWindow = window; }

private:
    std::optional<std::map<std::uint64_t, ns::Touch>> m_touches;
    bool m_viewIsLoaded = false;
    std::weak_ptr<ns::Window> m_parentWindow;
};
