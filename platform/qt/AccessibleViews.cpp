/*
 * Presents windows and the views in them to assistive technology through Qt's accessibility
 * interfaces. Once the factory is installed, Qt gets from it an interface for a top-level window;
 * that one lists the window's accessible views as a flat row of children and makes an interface
 * for a view when first asked. Answers are read from the view at the time of the query, while the
 * text last told is kept to recognise changes. The announce functions go the other way: they find
 * the Qt window concerned and send events through the same interfaces.
 */
#include <platform/qt/AccessibleViews.h>
#include <platform/qt/ScreenGeometry.h>
#include <platform/qt/TopLevelWindow.h>

#include <platform/ui/Window.h>
#include <platform/ui/Accessibility.h>
#include <platform/ui/AccessibilityElement.h>
#include <platform/ui/Event.h>
#include <platform/ui/FrameView.h>
#include <platform/ui/KeyCode.h>
#include <platform/ui/View.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <map>
#include <utility>

namespace ns::qt {

namespace {

class WindowAccessible;

// With no default case, compilers can warn when a new role is not mapped; a value outside the
// enumeration ends up as Client.
QAccessible::Role qtRole(AccessibilityRole role)
{
    switch (role) {
    case AccessibilityRole::Button:
    case AccessibilityRole::ColorWell:
        return QAccessible::Button;
    case AccessibilityRole::CheckBox:
        return QAccessible::CheckBox;
    case AccessibilityRole::RadioButton:
        return QAccessible::RadioButton;
    case AccessibilityRole::Switch:
        // AT-SPI's toggle button: what a screen reader calls a switch.
        return QAccessible::Button;
    case AccessibilityRole::Slider:
        return QAccessible::Slider;
    case AccessibilityRole::PopUpButton:
        return QAccessible::ComboBox;
    case AccessibilityRole::TimeField:
        return QAccessible::SpinBox;
    case AccessibilityRole::Label:
        return QAccessible::StaticText;
    case AccessibilityRole::List:
        return QAccessible::List;
    }
    return QAccessible::Client;
}

// One view element. Qt keeps it (registered) for the program's life; it answers nothing once its
// view has gone.
// Whether the element's value is a text a screen reader reads as the control's content: a time
// field's time, a pop-up button's chosen item.
bool showsValueAsText(const AccessibilityElement& e)
{
    // interface_cast and announceChange both ask this, so text events come only from elements that
    // also offer the text interface.
    return e.role == AccessibilityRole::PopUpButton || e.role == AccessibilityRole::TimeField;
}

// The view is held weakly: the interface stays registered after the view has gone, and a strong
// reference would keep the view alive with it. Answers about the view therefore start by locking
// it and have a result ready for when that fails.
class ViewAccessible final : public QAccessibleInterface,
                             public QAccessibleActionInterface,
                             public QAccessibleValueInterface,
                             public QAccessibleTextInterface {
public:
    // valueText() reads m_view, so m_view must stay declared before m_toldValue. The value at this
    // moment counts as told.
    ViewAccessible(const std::shared_ptr<View>& view, WindowAccessible* root) : m_view(view), m_root(root), m_toldValue(valueText()) { }

    std::shared_ptr<View> view() const { return m_view.lock(); }
    std::optional<AccessibilityElement> element() const
    {
        auto v = view();
        return v ? accessibilityElementOf(*v) : std::nullopt;
    }

    bool isValid() const override { return !m_view.expired(); }
    // No QObject stands behind a view, so interfaceFor registers the interface by hand, and events
    // are built from the interface rather than from an object.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        auto e = element();
        if (!e)
            return {};
        if (t == QAccessible::Name)
            return QString::fromStdString(e->name);
        if (t == QAccessible::Value)
            return QString::fromStdString(e->value);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override;
    QAccessible::Role role() const override
    {
        auto e = element();
        return e ? qtRole(e->role) : QAccessible::NoRole;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        auto e = element();
        if (!e) {
            s.invalid = true;
            return s;
        }
        s.disabled = !e->enabled;
        s.focusable = e->focusable;
        s.focused = e->focused;
        s.checkable = e->checkable;
        s.checked = e->checked;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The casts matter: each base class sits at its own address within the object and the
        // caller gets a void pointer, so returning plain this would point at the wrong base.
        // Actions are offered whatever the role; actionNames then says which there are.
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        auto e = element();
        if (type == QAccessible::ValueInterface && e && e->role == AccessibilityRole::Slider)
            return static_cast<QAccessibleValueInterface*>(this);
        if (type == QAccessible::TextInterface && e && showsValueAsText(*e))
            return static_cast<QAccessibleTextInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        // A disabled element offers nothing. doAction checks this list, so an action handled there
        // must be named here too.
        auto e = element();
        if (!e || !e->enabled)
            return {};
        switch (e->role) {
        case AccessibilityRole::Slider:
        case AccessibilityRole::TimeField:
            return { increaseAction(), decreaseAction() };
        case AccessibilityRole::CheckBox:
        case AccessibilityRole::RadioButton:
        case AccessibilityRole::Switch:
            return { toggleAction() };
        case AccessibilityRole::Button:
        case AccessibilityRole::ColorWell:
        case AccessibilityRole::PopUpButton:
            return { pressAction() };
        case AccessibilityRole::Label:
        case AccessibilityRole::List:
            break;
        }
        return {};
    }
    void doAction(const QString& action) override
    {
        // The shared pointer keeps the view alive through the action, even if that removes it from
        // its window. Actions not in actionNames, including those of a disabled element, are
        // dropped.
        auto v = view();
        if (!v || !actionNames().contains(action))
            return;
        if (action == pressAction() || action == toggleAction()) {
            v->accessibilityPerformAction(AccessibilityPressAction);
        } else {
            // As the arrow keys do.
            unsigned short code = action == increaseAction() ? KeyCodeUpArrow : KeyCodeDownArrow;
            // The event goes straight to the view, which need not have the focus.
            v->keyDown(Event::key(EventType::KeyDown, "", code, v->window()));
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    QVariant currentValue() const override { return element() ? element()->currentValue : 0.0; }
    void setCurrentValue(const QVariant&) override { }
    QVariant maximumValue() const override { return element() ? element()->maxValue : 0.0; }
    QVariant minimumValue() const override { return element() ? element()->minValue : 0.0; }
    QVariant minimumStepSize() const override
    {
        // A twentieth of the range: 0 to 100 gives steps of 5.
        auto e = element();
        return e ? (e->maxValue - e->minValue) / 20 : 0.0;
    }

    // The value as a text that cannot be edited or selected.
    QString text(int startOffset, int endOffset) const override
    {
        auto whole = valueText();
        // A negative or too large end means the end of the text. It is settled before the start is
        // clamped, as std::clamp needs a lower bound no greater than the upper. For "10:30", (3,
        // -1) becomes (3, 5) and gives "30".
        if (endOffset < 0 || endOffset > whole.size())
            endOffset = static_cast<int>(whole.size());
        startOffset = std::clamp(startOffset, 0, endOffset);
        return whole.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(valueText().size()); }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // The value told before, and the value now, which from now on counts as told.
    std::pair<QString, QString> takeValueChange()
    {
        // The new value is read before it replaces the old. After 9:00 turns into 9:01 the first
        // call gives both and the second gives 9:01 twice, so a change is told once.
        auto before = std::exchange(m_toldValue, valueText());
        return { before, m_toldValue };
    }

private:
    QString valueText() const
    {
        auto e = element();
        return e ? QString::fromStdString(e->value) : QString();
    }

    std::weak_ptr<View> m_view;
    WindowAccessible* m_root;
    QString m_toldValue;
};

// A real window: its title, and its view elements as its children.
class WindowAccessible final : public QAccessibleInterface {
public:
    explicit WindowAccessible(TopLevelWindow* window) : m_window(window) { }

    // Gathered anew at each call, so an index is good only while the view tree stays the same.
    // With no window behind it there are no children.
    std::vector<std::shared_ptr<View>> elements() const
    {
        auto ns = m_window->nsWindow();
        return ns ? accessibilityChildrenOf(*ns->frameView()) : std::vector<std::shared_ptr<View>> {};
    }
    // The one interface of a view, made on first use.
    QAccessibleInterface* interfaceFor(const std::shared_ptr<View>& view)
    {
        // Views are found by address, and a new view may get the address of one that has gone. The
        // old interface then no longer answers with this view, so a new one is made and takes over
        // the entry.
        auto it = m_ids.find(view.get());
        if (it != m_ids.end()) {
            auto* known = static_cast<ViewAccessible*>(QAccessible::accessibleInterface(it->second));
            if (known && known->view() == view)
                return known;
        }
        auto* made = new ViewAccessible(view, this);
        // NOTE: Qt owns what is registered.
        m_ids[view.get()] = QAccessible::registerAccessibleInterface(made);
        return made;
    }
    TopLevelWindow* topLevel() const { return m_window; }

    bool isValid() const override { return m_window->nsWindow() != nullptr; }
    QObject* object() const override { return m_window; }
    QWindow* window() const override { return m_window; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(qGuiApp); }
    QAccessibleInterface* child(int index) const override
    {
        auto views = elements();
        if (index < 0 || index >= static_cast<int>(views.size()))
            return nullptr;
        // Qt asks through a const method, but the first request for a view adds to m_ids, hence
        // the const_cast.
        return const_cast<WindowAccessible*>(this)->interfaceFor(views[static_cast<std::size_t>(index)]);
    }
    int childCount() const override { return static_cast<int>(elements().size()); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        auto* mine = dynamic_cast<const ViewAccessible*>(child);
        auto views = elements();
        for (std::size_t i = 0; mine && i < views.size(); ++i)
            if (views[i] == mine->view())
                return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override
    {
        auto ns = m_window->nsWindow();
        // The first responder may be no view, or a view that is no element; both count as no
        // focused child.
        auto focused = ns ? std::dynamic_pointer_cast<View>(ns->firstResponder()) : nullptr;
        return focused && accessibilityElementOf(*focused) ? const_cast<WindowAccessible*>(this)->interfaceFor(focused) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        auto ns = m_window->nsWindow();
        return t == QAccessible::Name && ns ? QString::fromStdString(ns->title()) : QString();
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override { return onScreen(m_window->geometry()); }
    // A rectangle in Qt's coordinates in the X server's pixels, where assistive technology has
    // the screen (Qt's bridge passes what it is given).
    QRect onScreen(const QRect& r) const
    {
        // Windows and views both convert here, so their rectangles share one coordinate system.
        // Without a screen the rectangle goes out unconverted.
        auto* screen = m_window->screen();
        return screen ? nativeRectFromQt(r, screen->geometry(), m_window->devicePixelRatio()) : r;
    }
    QAccessible::Role role() const override { return QAccessible::Window; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.active = m_window->isActive();
        // A window ordered out stays in the tree until it closes, but is not shown.
        s.invisible = !m_window->isVisible();
        return s;
    }

private:
    TopLevelWindow* m_window;
    // Keys are compared, never followed, as their views may have gone.
    std::map<const View*, QAccessible::Id> m_ids;
};

QWindow* ViewAccessible::window() const
{
    return m_root->topLevel();
}

QAccessibleInterface* ViewAccessible::parent() const
{
    return m_root;
}

// Elements are leaves directly under their window, so there is nothing below them to report or to
// look up.
QAccessibleInterface* ViewAccessible::child(int) const
{
    return nullptr;
}

int ViewAccessible::childCount() const
{
    return 0;
}

int ViewAccessible::indexOfChild(const QAccessibleInterface*) const
{
    return -1;
}

QRect ViewAccessible::rect() const
{
    auto v = view();
    auto* top = m_root->topLevel();
    if (!v)
        return {};
    // The bounds are in window coordinates, y up from the bottom edge, while Qt counts y down from
    // the top, so the upper edge, maxY, becomes the rectangle's y. In a window 300 high at (100,
    // 50), a maxY of 280 gives 50 + 300 - 280 = 70. onScreen then turns this into native pixels.
    Rect r = v->convertRectToView(v->bounds(), nullptr);
    QPoint origin = top->mapToGlobal(QPoint(0, 0));
    return m_root->onScreen(QRect(origin.x() + static_cast<int>(r.minX()), origin.y() + static_cast<int>(top->height() - r.maxY()),
        static_cast<int>(r.width()), static_cast<int>(r.height())));
}

// Qt takes over the interface returned and hands out the same one for later queries, so a window
// keeps its m_ids. Null leaves other objects to Qt's other factories.
QAccessibleInterface* factory(const QString&, QObject* object)
{
    if (auto* window = dynamic_cast<TopLevelWindow*>(object))
        return new WindowAccessible(window);
    return nullptr;
}

}

void installAccessibleViews()
{
    QAccessible::installFactory(factory);
}

void announceFocusChange(Window& window)
{
    // With no assistive technology active, this leaves before any interface is made.
    if (!QAccessible::isActive())
        return;
    for (auto* top : QGuiApplication::topLevelWindows()) {
        auto* mine = dynamic_cast<TopLevelWindow*>(top);
        if (!mine || mine->nsWindow().get() != &window)
            continue;
        auto* root = QAccessible::queryAccessibleInterface(mine);
        // No event goes out when the focus is on something that is no element.
        if (auto* focused = root ? root->focusChild() : nullptr) {
            QAccessibleEvent event(focused, QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void announceChange(View& view)
{
    auto window = view.window();
    if (!QAccessible::isActive() || !window)
        return;
    for (auto* top : QGuiApplication::topLevelWindows()) {
        auto* mine = dynamic_cast<TopLevelWindow*>(top);
        if (!mine || mine->nsWindow() != window)
            continue;
        auto* root = dynamic_cast<WindowAccessible*>(QAccessible::queryAccessibleInterface(mine));
        // The view must be owned by a shared pointer; shared_from_this throws otherwise.
        auto shared = std::static_pointer_cast<View>(view.shared_from_this());
        if (!root || !accessibilityElementOf(view))
            return;
        auto* element = static_cast<ViewAccessible*>(root->interfaceFor(shared));
        auto described = element->element();
        if (!described)
            return;
        // NOTE: only what the element has: a value (sliders), a checked state (the checkable ones).
        if (described->role == AccessibilityRole::Slider) {
            QAccessibleValueChangeEvent value(element, described->currentValue);
            QAccessible::updateAccessibility(&value);
        }
        if (showsValueAsText(*described)) {
            // An announcement may come without a new value; comparing with the text last told
            // keeps it from being sent again. The event replaces the whole old text, from offset
            // 0.
            if (auto [before, now] = element->takeValueChange(); before != now) {
                QAccessibleTextUpdateEvent text(element, 0, before, now);
                QAccessible::updateAccessibility(&text);
            }
        }
        if (described->checkable) {
            // The event carries which states changed, not their new values: checked set to true
            // says that the checked state is affected, and the listener reads state() for its
            // value. It goes out at every announcement for a checkable element, changed or not.
            QAccessible::State changed;
            changed.checked = true;
            QAccessibleStateChangeEvent state(element, changed);
            QAccessible::updateAccessibility(&state);
        }
    }
}

}
