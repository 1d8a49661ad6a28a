#pragma once

#include <platform/AnimationContext.h>
#include <platform/Backend.h>
#include <platform/Color.h>
#include <platform/Geometry.h>
#include <platform/Object.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace ns {

enum WindowStyleMask : unsigned {
    WindowStyleMaskBorderless = 0,
    WindowStyleMaskTitled = 1 << 0,
    WindowStyleMaskClosable = 1 << 1,
    WindowStyleMaskMiniaturizable = 1 << 2,
    WindowStyleMaskResizable = 1 << 3,
    WindowStyleMaskNonactivatingPanel = 1 << 7,
};

enum class BackingStoreType : unsigned {
    Retained = 0,
    Nonretained = 1,
    Buffered = 2,
};

enum WindowCollectionBehavior : unsigned {
    WindowCollectionBehaviorCanJoinAllSpaces = 1 << 0,
    WindowCollectionBehaviorMoveToActiveSpace = 1 << 1,
    WindowCollectionBehaviorManaged = 1 << 2,
    WindowCollectionBehaviorTransient = 1 << 3,
    WindowCollectionBehaviorStationary = 1 << 4,
    WindowCollectionBehaviorParticipatesInCycle = 1 << 5,
    WindowCollectionBehaviorIgnoresCycle = 1 << 6,
    WindowCollectionBehaviorFullScreenPrimary = 1 << 7,
    WindowCollectionBehaviorFullScreenAuxiliary = 1 << 8,
};

using WindowLevel = std::int64_t;
inline constexpr WindowLevel NormalWindowLevel = 0;
// The highest level a window can have: above every other window of the desktop.
inline constexpr WindowLevel MaximumWindowLevel = 2147483631;

// The window level the desktop gives for a level key; key 14 is the maximum level. The system asks
// for no other key: any other gives the normal level.
inline constexpr int MaximumWindowLevelKey = 14;
WindowLevel windowLevelForKey(int key);

class WindowAnimator;

// A window as an object: geometry, style, level, colour, opacity and its place in the on-screen
// list. It knows nothing of pixels: every change is told to the backend, which shows it.
//
// The on-screen list holds windows weakly: a window released while on screen leaves it, and its
// destructor tells the backend windowWillBeDestroyed.
class Window : public Object {
    NS_OBJECT(Window, Object)
protected:
    // Only Window, Panel and subclasses can make one, so every window is owned by a shared_ptr.
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    static std::shared_ptr<Window> make(Rect contentRect, unsigned styleMask, BackingStoreType, bool defer);
    Window(Passkey, Rect contentRect, unsigned styleMask, BackingStoreType, bool defer);
    ~Window() override;

    // A number unique in the process, for the backend.
    std::uint64_t windowNumber() const { return m_number; }

    // The windows made here have no frame decorations: the frame is the content rectangle.
    Rect frame() const { return m_frame; }
    void setFrame(Rect frame, bool display);
    unsigned styleMask() const { return m_styleMask; }
    BackingStoreType backingType() const { return m_backing; }
    bool isDeferred() const { return m_deferred; }

    unsigned collectionBehavior() const { return m_collectionBehavior; }
    void setCollectionBehavior(unsigned behavior) { m_collectionBehavior = behavior; }
    bool hasShadow() const { return m_hasShadow; }
    void setHasShadow(bool shadow) { m_hasShadow = shadow; }
    bool ignoresMouseEvents() const { return m_ignoresMouseEvents; }
    void setIgnoresMouseEvents(bool);
    WindowLevel level() const { return m_level; }
    // On screen, the window moves to the front of its new level.
    void setLevel(WindowLevel);

    ColorRef backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(ColorRef);
    // Clamped to 0…1; NaN is ignored (the opacity stays as it is). Setting the opacity directly
    // cancels a running opacity animation of the window.
    double alphaValue() const { return m_alphaValue; }
    void setAlphaValue(double);

    bool isVisible() const { return m_visible; }
    // Windows without a title bar never become key.
    virtual bool canBecomeKeyWindow() const { return (m_styleMask & WindowStyleMaskTitled) != 0; }
    bool isKeyWindow() const;
    // Both bring the window to the front of its level; the first also makes it key when it can be.
    void makeKeyAndOrderFront();
    void orderFrontRegardless();
    void orderOut();

    // The proxy whose changes are animated inside the current animation group.
    std::shared_ptr<WindowAnimator> animator();

    // The windows on screen, front to back (higher levels first, then the most recently ordered).
    static std::vector<std::shared_ptr<Window>> orderedWindows();

private:
    friend class WindowAnimator;
    void changed(WindowChange);
    void orderFront(bool makeKey);
    void applyAlphaValue(double);
    void cancelAlphaAnimation();

    std::uint64_t m_number;
    Rect m_frame;
    unsigned m_styleMask;
    BackingStoreType m_backing;
    bool m_deferred;
    unsigned m_collectionBehavior = 0;
    bool m_hasShadow = true;
    bool m_ignoresMouseEvents = false;
    WindowLevel m_level = NormalWindowLevel;
    ColorRef m_backgroundColor;
    double m_alphaValue = 1;
    bool m_visible = false;
    std::shared_ptr<WindowAnimator> m_animator;
    std::weak_ptr<AnimationContext::Animation> m_alphaAnimation;
};

class Panel final : public Window {
    NS_OBJECT(Panel, Window)
public:
    static std::shared_ptr<Panel> make(Rect contentRect, unsigned styleMask, BackingStoreType, bool defer);
    Panel(Passkey key, Rect contentRect, unsigned styleMask, BackingStoreType backing, bool defer)
        : Window(key, contentRect, styleMask, backing, defer)
    {
    }
};

// window->animator()->setAlphaValue(a): inside an animation group the change is carried out over
// the group's duration (outside one, over the default duration), from the opacity shown now; it
// replaces a running opacity animation of the window. A duration of 0 applies it at once.
class WindowAnimator {
public:
    explicit WindowAnimator(std::weak_ptr<Window> window) : m_window(std::move(window)) { }
    void setAlphaValue(double);

private:
    std::weak_ptr<Window> m_window;
};

}
