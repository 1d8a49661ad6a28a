/*
 * Starts a slide of a view's frame. It cancels the running slide, then gives the animation a step
 * callback that holds the view weakly and ends once the view is gone.
 */
#include <platform/ui/AnimationContext.h>
#include <platform/ui/Window.h>
#include <platform/ui/View.h>
#include <platform/ui/ViewAnimator.h>

namespace ns {

void ViewAnimator::setFrame(Rect frame)
{
    auto view = m_view.lock();
    if (!view)
        return;
    if (auto running = view->m_frameAnimation.lock())
        running->cancel();
    auto window = view->window();
    double scale = window ? window->backingScaleFactor() : 1;
    std::weak_ptr<View> weakView = view;
    view->m_frameAnimation = AnimationContext::animateFrame(view->frame(), frame, scale, [weakView](Rect rect) {
        auto target = weakView.lock();
        if (!target)
            return false;
        // Marks this setFrame as the slide's own step, not a direct change.
        target->m_settingAnimatedFrame = true;
        target->setFrame(rect);
        target->m_settingAnimatedFrame = false;
        return true;
    });
}

}
