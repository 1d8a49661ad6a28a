// The window's keyboard focus: the key-view loop, the focus ring's redraws and the keys that no
// view takes.
#include <platform/ui/Window.h>
#include <platform/ui/Accessibility.h>
#include <platform/ui/Application.h>
#include <platform/ui/Control.h>
#include <platform/ui/Event.h>
#include <platform/ui/FrameView.h>
#include <platform/ui/KeyCode.h>

#include <algorithm>

namespace ns {

namespace {

bool isInLoop(const View& view)
{
    if (!view.canBecomeKeyView() || view.isHiddenOrHasHiddenAncestor() || isEmptyRect(view.visibleRect()))
        return false;
    auto* control = dynamic_cast<const Control*>(&view);
    return !control || control->isEnabled();
}

// `also` joins the views found wherever it stands (the focused view that the loop no longer holds).
void collectKeyViews(const std::shared_ptr<View>& view, const std::shared_ptr<View>& also, std::vector<std::shared_ptr<View>>& views)
{
    if (view->isHidden())
        return;
    if (view == also || isInLoop(*view))
        views.push_back(view);
    for (auto& subview : view->subviews())
        collectKeyViews(subview, also, views);
}

// Reading order: rows from the top, a view joining the row of the one above it when its top lies
// above that view's middle; left to right in a row.
void sortInReadingOrder(std::vector<std::shared_ptr<View>>& views)
{
    struct Placed {
        std::shared_ptr<View> view;
        Rect frame;
    };
    std::vector<Placed> placed;
    for (auto& view : views)
        placed.push_back({ view, view->convertRectToView(view->bounds(), nullptr) });
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.frame.maxY() > b.frame.maxY(); });
    std::vector<std::vector<Placed>> rows;
    for (auto& p : placed) {
        if (rows.empty() || p.frame.maxY() <= (rows.back().front().frame.minY() + rows.back().front().frame.maxY()) / 2)
            rows.emplace_back();
        rows.back().push_back(p);
    }
    views.clear();
    for (auto& row : rows) {
        std::stable_sort(row.begin(), row.end(), [](const Placed& a, const Placed& b) { return a.frame.minX() < b.frame.minX(); });
        for (auto& p : row)
            views.push_back(p.view);
    }
}

}

std::vector<std::shared_ptr<View>> Window::keyViewLoop() const
{
    return keyViewLoopWith(nullptr);
}

std::vector<std::shared_ptr<View>> Window::keyViewLoopWith(const std::shared_ptr<View>& also) const
{
    std::vector<std::shared_ptr<View>> reading;
    if (m_frameView)
        collectKeyViews(m_frameView, also, reading);
    sortInReadingOrder(reading);
    // A view that names its next key view is followed by it (when that one is in the loop and not
    // passed yet); otherwise reading order goes on from the view.
    std::vector<std::shared_ptr<View>> loop;
    std::vector<bool> passed(reading.size(), false);
    auto indexOf = [&](const std::shared_ptr<View>& view) {
        return static_cast<std::size_t>(std::find(reading.begin(), reading.end(), view) - reading.begin());
    };
    std::size_t at = 0;
    while (loop.size() < reading.size()) {
        loop.push_back(reading[at]);
        passed[at] = true;
        std::size_t named = indexOf(reading[at]->nextKeyView());
        if (named < reading.size() && !passed[named]) {
            at = named;
            continue;
        }
        for (std::size_t step = 1; step <= reading.size(); ++step) {
            std::size_t candidate = (at + step) % reading.size();
            if (!passed[candidate]) {
                at = candidate;
                break;
            }
        }
    }
    return loop;
}

void Window::selectKeyView(int direction)
{
    // NOTE: a focused view that has left the loop (disabled for a moment, say) still tells where
    // Tab goes on from: it stands in the list, and the step passes over it.
    auto current = std::dynamic_pointer_cast<View>(m_firstResponder.lock());
    auto loop = keyViewLoopWith(current && current->window().get() == this ? current : nullptr);
    std::ptrdiff_t count = static_cast<std::ptrdiff_t>(loop.size());
    if (count == 0)
        return;
    auto at = std::find(loop.begin(), loop.end(), current);
    std::ptrdiff_t index = at == loop.end() ? (direction > 0 ? count - 1 : 0) : at - loop.begin();
    std::ptrdiff_t steps = 0;
    do {
        index = (index + direction + count) % count;
    } while (++steps < count && loop[static_cast<std::size_t>(index)] == current && !isInLoop(*current));
    if (loop[static_cast<std::size_t>(index)] == current && !isInLoop(*current))
        return;
    auto selected = loop[static_cast<std::size_t>(index)];
    makeFirstResponder(selected);
    selected->keyViewLoopDidSelect(direction > 0);
}

void Window::selectNextKeyView()
{
    selectKeyView(1);
}

void Window::selectPreviousKeyView()
{
    selectKeyView(-1);
}

void Window::focusRingNeedsDisplay()
{
    auto view = std::dynamic_pointer_cast<View>(m_firstResponder.lock());
    if (!view)
        return;
    if (auto superview = view->superview())
        superview->setNeedsDisplayInRect(view->focusRingFrame());
    view->setNeedsDisplay(true);
}

void Window::keyDown(const Event& event)
{
    unsigned flags = event.modifierFlags();
    bool plain = !(flags & (EventModifierFlagControl | EventModifierFlagOption | EventModifierFlagCommand));
    switch (event.keyCode()) {
    case KeyCodeTab:
        if (!plain)
            break;
        if (flags & EventModifierFlagShift)
            selectPreviousKeyView();
        else
            selectNextKeyView();
        return;
    case KeyCodeReturn:
    case KeyCodeKeypadEnter:
        if (auto button = defaultButton(); plain && button && !button->isHiddenOrHasHiddenAncestor()) {
            button->accessibilityPerformAction(AccessibilityPressAction);
            return;
        }
        break;
    case KeyCodeEscape:
        if (plain) {
            Application::sharedApplication()->sendAction("cancelOperation:", nullptr, firstResponder());
            return;
        }
        break;
    case KeyCodeW:
        if ((flags & EventModifierFlagControl) && (m_styleMask & WindowStyleMaskClosable)) {
            performClose();
            return;
        }
        break;
    default:
        break;
    }
    Responder::keyDown(event);
}

}
