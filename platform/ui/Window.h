#pragma once

#include <platform/ui/AnimationContext.h>
#include <platform/ui/Backend.h>
#include <platform/graphics/Color.h>
#include <platform/foundation/Geometry.h>
#include <platform/foundation/Object.h>
#include <platform/ui/Responder.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {

enum WindowStyleMask : unsigned {
    WindowStyleMaskBorderless = 0,
    WindowStyleMaskTitled = 1 << 0,
    WindowStyleMaskClosable = 1 << 1,
    WindowStyleMaskMiniaturizable = 1 << 2,
    WindowStyleMaskResizable = 1 << 3,
    WindowStyleMaskNonactivatingPanel = 1 << 7,
    WindowStyleMaskFullScreen = 1 << 14,
    WindowStyleMaskFullSizeContentView = 1 << 15,
};

enum class WindowTitleVisibility : int {
    Visible = 0,
    Hidden = 1,
};

enum class WindowButton : int {
    Close = 0,
    Miniaturize = 1,
    Zoom = 2,
    FullScreen = 7,
};

// The answer a modal session or a sheet ends with.
using ModalResponse = std::int64_t;
inline constexpr ModalResponse ModalResponseAbort = -1001;
inline constexpr ModalResponse AlertFirstButtonReturn = 1000;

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

class Appearance;
class Event;
class FrameView;
class View;
class Window;
class WindowAnimator;
class WindowButtonView;

// What a window asks and tells its delegate. The defaults are the window's own behaviour.
class WindowDelegate {
public:
    virtual ~WindowDelegate();
    virtual bool windowShouldClose(Window&) { return true; }
    virtual void windowDidResignKey(Window&) { }
    // The size a user's resize may give the frame.
    virtual Size windowWillResize(Window&, Size frameSize) { return frameSize; }
    // Where a sheet comes out of the window: the rectangle's top edge, in window coordinates.
    virtual Rect willPositionSheet(Window&, Window& sheet, Rect rect)
    {
        (void)sheet;
        return rect;
    }
};

// A window as an object: geometry, style, level, colour, opacity and its place in the on-screen
// list. It knows nothing of pixels: every change is told to the backend, which shows it.
//
// Its views: a frame view spans the whole window and holds the title bar (titled windows), the
// standard buttons and the content view. The content view spans the frame below the title bar, or
// the whole frame with the full-size-content style.
//
// The on-screen list holds windows weakly: a window released while on screen leaves it, and its
// destructor tells the backend windowWillBeDestroyed.
class Window : public Responder {
public:
    static const ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

protected:
    // Only Window, Panel and subclasses can make one, so every window is owned by a shared_ptr.
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    static std::shared_ptr<Window> make(Rect contentRect, unsigned styleMask, BackingStoreType, bool defer);
    Window(Passkey, Rect contentRect, unsigned styleMask, BackingStoreType, bool defer);
    // The window interface files make: titled, closable, miniaturizable and resizable, no size yet.
    explicit Window(Passkey);
    ~Window() override;

    // A number unique in the process, for the backend.
    std::uint64_t windowNumber() const { return m_number; }

    // Titled windows draw a title bar of this height above their content.
    static constexpr double TitleBarHeight = 22;
    static Rect frameRectForContentRect(Rect contentRect, unsigned styleMask);
    static Rect contentRectForFrameRect(Rect frameRect, unsigned styleMask);

    Rect frame() const { return m_frame; }
    void setFrame(Rect frame, bool display);
    // Animated: the frame slides there over AnimationResizeTime seconds.
    void setFrame(Rect frame, bool display, bool animate);
    void setContentSize(Size size);
    static constexpr double AnimationResizeTime = 0.2;
    // `frame` moved, for a titled window that is not full screen, into the visible area of the
    // screen it covers most (the main screen when it covers none): a window larger than that area
    // keeps its top-left corner there. Other windows keep it as it is. Ordering a titled window in,
    // resizing its content and animated frame changes go through it; a plain setFrame (the
    // desktop's own moves) does not.
    Rect constrainFrameRect(Rect frame) const;
    unsigned styleMask() const { return m_styleMask; }
    void setStyleMask(unsigned mask);
    Size minSize() const { return m_minSize; }
    void setMinSize(Size size);

    // The frame view and the content view are made on first use.
    std::shared_ptr<FrameView> frameView();
    // What the window answers as its content view; subclasses may answer another view.
    virtual std::shared_ptr<View> contentView();
    void setContentView(std::shared_ptr<View> view);
    // The standard button of that kind, or none when the window has none: close with the closable
    // style, minimise with the miniaturizable style, zoom with the resizable style, full screen
    // when it may be the primary window of a full-screen space; all only on titled windows.
    std::shared_ptr<WindowButtonView> standardWindowButton(WindowButton);

    const std::string& title() const { return m_title; }
    virtual void setTitle(const std::string& title);
    WindowTitleVisibility titleVisibility() const { return m_titleVisibility; }
    void setTitleVisibility(WindowTitleVisibility);
    // The title bar draws no background of its own: the content under it shows.
    bool titlebarAppearsTransparent() const { return m_titlebarAppearsTransparent; }
    void setTitlebarAppearsTransparent(bool);
    bool isMovableByWindowBackground() const { return m_movableByWindowBackground; }
    void setMovableByWindowBackground(bool flag) { m_movableByWindowBackground = flag; }
    std::shared_ptr<Appearance> appearance() const { return m_appearance; }
    void setAppearance(std::shared_ptr<Appearance>);

    std::shared_ptr<WindowDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<WindowDelegate>& delegate) { m_delegate = delegate; }
    // The object that controls the window (its window controller); not owned.
    std::shared_ptr<Object> windowController() const { return m_windowController.lock(); }
    void setWindowController(const std::shared_ptr<Object>& controller) { m_windowController = controller; }

    // Lets the desktop move the window with the mouse from this press on.
    void performWindowDrag(const Event&);

    // The close button's action: closes unless the delegate says no.
    void performClose();
    void close();
    void miniaturize();
    bool isMiniaturized() const { return m_miniaturized; }
    void deminiaturize();
    // Between the frame before and the largest frame on its screen.
    void zoom();
    bool isZoomed() const { return m_zoomed; }

    // The sheet shown on this window, and the window a sheet is shown on.
    std::shared_ptr<Window> attachedSheet() const { return m_attachedSheet.lock(); }
    std::shared_ptr<Window> sheetParent() const { return m_sheetParent.lock(); }
    bool isSheet() const { return !m_sheetParent.expired(); }

    // Some view of the window needs drawing: the next display pass draws the window.
    bool viewsNeedDisplay() const { return m_viewsNeedDisplay; }
    void setViewsNeedDisplay(bool);
    // Draws what is marked into the current graphics context now (in window coordinates) and
    // clears the marks; answers the part drawn, none when nothing was marked.
    std::optional<Rect> displayIfNeeded();
    // What is marked now, in window coordinates.
    std::optional<Rect> dirtyRect();

    // Mouse events go to the view under them, key events to the first responder. Every mouse event
    // first moves the pointer over the tracking areas of the window's views (entered and exited
    // events to their owners, in any window) and, in the key window, over their cursor rectangles;
    // an exited event with no tracking area (the pointer left the window) leaves them all.
    virtual void sendEvent(const Event&);
    std::shared_ptr<Responder> firstResponder() const;
    // None makes the window itself the first responder again. The focus rings of the view that
    // loses it and of the one that gains it are redrawn.
    bool makeFirstResponder(const std::shared_ptr<Responder>&);

    // The key-view loop: every view of the window that can become a key view, is shown and (a
    // control) enabled, in reading order (top to bottom, then left to right) except where a view
    // names its next key view. Tab selects the next, Shift+Tab the previous, round the loop.
    std::vector<std::shared_ptr<View>> keyViewLoop() const;
    void selectNextKeyView();
    void selectPreviousKeyView();
    // The button that Return (and the keypad's Enter) presses, when no view took the key.
    std::shared_ptr<View> defaultButton() const { return m_defaultButton.lock(); }
    void setDefaultButton(const std::shared_ptr<View>& button) { m_defaultButton = button; }
    // Keys no view took: Tab and Shift+Tab walk the loop, Return presses the default button,
    // Escape sends "cancelOperation:" up the responder chain, Ctrl+W closes a closable window as
    // its close button does; any other key goes on to the next responder.
    void keyDown(const Event&) override;

    bool setInterfaceProperty(const std::string& name, const std::string& text) override;
    bool setInterfaceReference(const std::string& name, const std::shared_ptr<Object>& object) override;
    BackingStoreType backingType() const { return m_backing; }
    bool isDeferred() const { return m_deferred; }

    unsigned collectionBehavior() const { return m_collectionBehavior; }
    // The full-screen button comes and goes with the full-screen-primary flag.
    void setCollectionBehavior(unsigned behavior);
    bool hasShadow() const { return m_hasShadow; }
    void setHasShadow(bool shadow) { m_hasShadow = shadow; }
    bool ignoresMouseEvents() const { return m_ignoresMouseEvents; }
    void setIgnoresMouseEvents(bool);
    WindowLevel level() const { return m_level; }
    // On screen, the window moves to the front of its new level.
    void setLevel(WindowLevel);

    ColorRef backgroundColor() const { return m_backgroundColor; }
    virtual void setBackgroundColor(ColorRef);
    // Clamped to 0…1; NaN is ignored (the opacity stays as it is). Setting the opacity directly
    // cancels a running opacity animation of the window.
    double alphaValue() const { return m_alphaValue; }
    void setAlphaValue(double);

    bool isVisible() const { return m_visible; }
    // Windows without a title bar never become key or main.
    virtual bool canBecomeKeyWindow() const { return (m_styleMask & WindowStyleMaskTitled) != 0; }
    virtual bool canBecomeMainWindow() const { return (m_styleMask & WindowStyleMaskTitled) != 0 && !isSheet(); }
    bool isKeyWindow() const;
    bool isMainWindow() const;
    void makeKeyWindow();
    // The desktop took the focus elsewhere.
    void resignKeyWindow() { resignKey(); }
    void makeMainWindow();
    // Both bring the window to the front of its level; the first also makes it key when it can be.
    void makeKeyAndOrderFront();
    void orderFrontRegardless();
    void orderOut();

    // The proxy whose changes are animated inside the current animation group.
    std::shared_ptr<WindowAnimator> animator();

    // Device pixels a point where the window is shown; the backend sets it (headless: 1). Views
    // that slide move on its grid.
    double backingScaleFactor() const { return m_backingScaleFactor; }
    void setBackingScaleFactor(double scale) { m_backingScaleFactor = std::isfinite(scale) && scale > 0 ? scale : 1; }

    // The windows on screen, front to back (higher levels first, then the most recently ordered).
    static std::vector<std::shared_ptr<Window>> orderedWindows();
    // Every window that exists, in the order they were made.
    static std::vector<std::shared_ptr<Window>> allWindows();
    static std::shared_ptr<Window> keyWindow();
    static std::shared_ptr<Window> mainWindow();

private:
    friend class WindowAnimator;
    friend class Application;
    void layoutFrameView();
    void updateStandardButtons();
    void resignKey();
    void applyFrame(Rect frame);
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
    double m_backingScaleFactor = 1;
    bool m_visible = false;
    std::shared_ptr<WindowAnimator> m_animator;
    std::weak_ptr<AnimationContext::Animation> m_alphaAnimation;
    std::weak_ptr<AnimationContext::Animation> m_frameAnimation;
    Size m_minSize;
    std::shared_ptr<FrameView> m_frameView;
    std::shared_ptr<View> m_contentView;
    std::string m_title;
    WindowTitleVisibility m_titleVisibility = WindowTitleVisibility::Visible;
    bool m_titlebarAppearsTransparent = false;
    bool m_movableByWindowBackground = false;
    std::shared_ptr<Appearance> m_appearance;
    std::weak_ptr<WindowDelegate> m_delegate;
    std::weak_ptr<Object> m_windowController;
    std::weak_ptr<Window> m_attachedSheet;
    std::weak_ptr<Window> m_sheetParent;
    std::weak_ptr<Responder> m_firstResponder;
    std::weak_ptr<View> m_defaultButton;
    void focusRingNeedsDisplay();
    void selectKeyView(int direction);
    std::vector<std::shared_ptr<View>> keyViewLoopWith(const std::shared_ptr<View>& also) const;
    bool m_viewsNeedDisplay = false;
    bool m_miniaturized = false;
    bool m_zoomed = false;
    Rect m_unzoomedFrame;
    std::vector<std::pair<WindowButton, std::shared_ptr<WindowButtonView>>> m_buttons;
    std::weak_ptr<Responder> m_mouseTarget;
    void trackPointer(const Event&);
    // The cursor rectangle the pointer is in, if any.
    struct CursorRectHit {
        std::weak_ptr<View> view;
        Rect rect;
    };
    std::optional<CursorRectHit> m_cursorRectHit;
};

class Panel final : public Window {
public:
    static const ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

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
    // The frame slides there; it replaces a running frame animation of the window.
    void setFrame(Rect frame, bool display = true);

private:
    std::weak_ptr<Window> m_window;
};

}
