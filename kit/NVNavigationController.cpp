/*
 * Keeps a stack of view controllers and swaps the shown page inside one container view. Pushes and
 * pops change the stack, some at once and some in work queued on the main queue, and then go
 * through setCurrentViewController, which hands the window to the new page, sends the appearance
 * hooks, runs the transition and may enlarge the window. The page on show, m_current, is kept
 * apart from the stack, so between a pop and its queued switch the two differ.
 */
#include <kit/NVNavigationController.h>
#include <kit/NVViewController.h>
#include <kit/NVWindowController.h>
#include <kit/NVWindowHelpers.h>

#include <platform/ui/AnimationContext.h>
#include <platform/foundation/Log.h>
#include <platform/foundation/RunLoop.h>
#include <platform/foundation/System.h>
#include <platform/ui/Window.h>
#include <platform/ui/Transition.h>
#include <platform/ui/View.h>

#include <algorithm>

namespace {

constexpr const char* kAlreadyTopMessage = "View controller is already the top item";
constexpr const char* kNotInStackMessage = "Could not find in stack: %@";
constexpr const char* kStackMessage = "Stack: %@";

// An empty slot reads (null), and an empty stack gives ().
std::string describeStack(const NVNavigationController::Controllers& stack)
{
    std::string text = "(";
    for (std::size_t i = 0; i < stack.size(); ++i)
        text += (i ? ", " : "") + (stack[i] ? stack[i]->description() : std::string("(null)"));
    return text + ")";
}

}

std::shared_ptr<NVNavigationController> NVNavigationController::self()
{
    // The object must already be owned by a shared_ptr, so this cannot be used from a constructor.
    return std::static_pointer_cast<NVNavigationController>(shared_from_this());
}

void NVNavigationController::setView(std::shared_ptr<ns::View> view)
{
    m_view = std::move(view);
    if (m_view && ns::System::classExists("NSStackView"))
        m_view->setWantsLayer(true);
}

std::shared_ptr<ns::Window> NVNavigationController::window() const
{
    // A live window controller wins even when its window is null; m_window counts only without
    // one.
    if (auto controller = windowController())
        return controller->window();
    return m_window;
}

void NVNavigationController::setIsVisible(bool visible)
{
    m_isVisible = visible;
    for (auto& controller : m_stack) {
        if (controller)
            controller->setNv_isVisible(visible);
    }
}

void NVNavigationController::setViewControllers(const Controllers& controllers, bool animated)
{
    // Both the stack and the page change before this call returns. Pushes still waiting in the
    // queue are then added on top of the new stack.
    m_stack = controllers;
    for (auto& controller : controllers) {
        if (controller)
            controller->setNavigationController(self());
    }
    if (!controllers.empty())
        setCurrentViewController(controllers.back(), animated, false);
}

void NVNavigationController::pushViewController(const std::shared_ptr<NVViewController>& controller, bool animated)
{
    if (!controller)
        return;
    // The block holds this object and the page until it runs. The stack grows only then, so a pop
    // asked for straight after a push still works on the old stack.
    ns::mainQueue().async([self = self(), controller, animated] {
        controller->setNavigationController(self);
        self->m_stack.push_back(controller);
        self->setCurrentViewController(controller, animated, false);
    });
}

std::shared_ptr<NVViewController> NVNavigationController::popViewControllerAnimated(bool animated)
{
    if (m_stack.size() < 2)
        return nullptr;
    // The stack shrinks now and the page changes later: with A, B, C, two pops in a row answer B
    // and then A, and the queued switches show them in that order.
    m_stack.pop_back();
    auto top = m_stack.back();
    ns::mainQueue().async([self = self(), top, animated] { self->setCurrentViewController(top, animated, true); });
    return top;
}

std::shared_ptr<NVViewController> NVNavigationController::popToRootViewControllerAnimated(bool animated)
{
    if (m_stack.empty())
        return nullptr;
    auto root = m_stack.front();
    // The root is chosen at the call but the stack is cut in the block, so pages added by pushes
    // queued earlier go too.
    ns::mainQueue().async([self = self(), root, animated] {
        self->m_stack = { root };
        self->setCurrentViewController(root, animated, true);
    });
    return root;
}

void NVNavigationController::popToController(const std::shared_ptr<NVViewController>& controller, bool animated)
{
    // This compares with the page on show, not with the top of the stack.
    if (controller == m_current) {
        ns::log(kAlreadyTopMessage);
        return;
    }
    auto it = std::find(m_stack.begin(), m_stack.end(), controller);
    if (it == m_stack.end()) {
        ns::log(kNotInStackMessage, controller);
        ns::log(kStackMessage, describeStack(m_stack));
        return;
    }
    // Starting at it + 1 keeps the target itself: popping to B in A, B, C, D leaves A, B.
    m_stack.erase(it + 1, m_stack.end());
    ns::mainQueue().async([self = self(), controller, animated] { self->setCurrentViewController(controller, animated, true); });
}

void NVNavigationController::setCurrentViewController(const std::shared_ptr<NVViewController>& controller, bool animated, bool isPop)
{
    if (!controller || controller == m_current)
        return;
    auto old = m_current;
    // The first page has no old one to slide over, so it appears without animation.
    bool animate = animated && old;

    if (auto window = this->window()) {
        // A size of 0 by 0 counts as not yet read. The remembered minimum is put back before each
        // switch, so a larger one set for the old page does not bind the next.
        if (m_originalMinSize.width == 0 && m_originalMinSize.height == 0)
            m_originalMinSize = window->minSize();
        window->setMinSize(m_originalMinSize);
    }
    // The parent window and frame are set before the hooks, so they are in place when
    // nv_viewWillAppear runs.
    configureViewController(controller);
    if (old)
        old->nv_viewWillDisappear();
    controller->nv_viewWillAppear();

    // For the first page there is no transition or enlarging of the window, and nv_viewDidAppear
    // follows at once instead of waiting for a completion.
    if (!old) {
        if (m_view)
            m_view->addSubview(controller->view());
        controller->nv_viewDidAppear();
        m_current = controller;
        return;
    }

    ns::AnimationContext::beginGrouping();
    // NOTE: the completion holds this controller and both pages until it has run, and reads the
    // visible flag only then.
    ns::AnimationContext::currentContext()->setCompletionHandler([self = self(), old, controller] {
        controller->setNv_isVisible(self->m_isVisible);
        old->nv_viewDidDisappear();
        controller->nv_viewDidAppear();
    });
    auto side = isPop ? ns::Transition::Subtype::FromLeft : ns::Transition::Subtype::FromRight;
    // Installed before the subviews are swapped, because that swap is what it animates.
    if (m_view)
        ns::Transition::install(*m_view, std::make_shared<ns::Transition>(side, animate ? TransitionDuration : 0));
    resizeWindowIfNeededForViewController(controller, animate);
    if (m_view) {
        if (animate)
            ns::Transition::replaceSubview(*m_view, old->view(), controller->view());
        else
            m_view->replaceSubview(old->view(), controller->view());
    }
    ns::AnimationContext::endGrouping();
    // Set only now, so nv_viewWillAppear still finds the old page as the current one.
    m_current = controller;
}

void NVNavigationController::configureViewController(const std::shared_ptr<NVViewController>& controller)
{
    if (!controller)
        return;
    // Each parent is set only when there is one, so a missing window does not clear what the
    // controller already has.
    if (auto windowController = this->windowController())
        controller->setParentWindowController(windowController);
    if (auto window = this->window())
        controller->setParentWindow(window);
    auto view = controller->view();
    if (!view)
        return;
    view->setAutoresizingMask(ns::ViewWidthSizable | ns::ViewHeightSizable);
    view->setFrame({ {}, m_view ? m_view->frame().size : ns::Size {} });
}

bool NVNavigationController::resizeWindowIfNeededForViewController(const std::shared_ptr<NVViewController>& controller, bool animated)
{
    auto window = this->window();
    if (!controller || !window)
        return false;
    // A minimum of 0 by 0 asks for nothing, and forceResize is then not consulted.
    ns::Size minimum = controller->viewMinSize();
    if (minimum.width == 0 && minimum.height == 0)
        return false;
    ns::Rect container = m_view ? m_view->frame() : ns::zeroRect();
    // Both comparisons are strict: a container of 400 by 300 does not pass for a minimum of 400 by
    // 200, since 400 is not greater than 400.
    if (!controller->forceResize() && container.width() > minimum.width && container.height() > minimum.height)
        return false;
    ns::Size size = minimum;
    if (auto content = window->contentView(); content && m_view) {
        // NOTE: the container's frame is taken as if it were in the container's own coordinates,
        // so its origin counts twice, as the main window's arithmetic also does.
        ns::Rect converted = content->convertRectFromView(m_view->frame(), m_view);
        // The minimum is meant for the container, so the room around it is added. With a minimum
        // of 500 by 400, a converted x of 180, and content 600 high against a converted height of
        // 560, the result is 680 by 440.
        size.width += converted.origin.x;
        size.height += content->frame().height() - converted.height();
    }
    nv_setContentSize(*window, size, animated);
    // This replaces the minimum restored at the start of the switch and lasts until the next one.
    window->setMinSize(size);
    return true;
}

bool NVNavigationController::setInterfaceReference(const std::string& name, const std::shared_ptr<ns::Object>& object)
{
    // A known name with an object of another type answers false and keeps the old value; the base
    // class is not asked.
    if (name == "view") {
        auto view = std::dynamic_pointer_cast<ns::View>(object);
        if (view)
            setView(view);
        return view != nullptr;
    }
    if (name == "window") {
        auto window = std::dynamic_pointer_cast<ns::Window>(object);
        if (window)
            setWindow(window);
        return window != nullptr;
    }
    if (name == "windowController") {
        auto controller = std::dynamic_pointer_cast<NVWindowController>(object);
        if (controller)
            setWindowController(controller);
        return controller != nullptr;
    }
    return ns::InterfaceObject::setInterfaceReference(name, object);
}
