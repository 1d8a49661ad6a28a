/*
 * Resizes windows by the size of their content and switches their resizable and full-screen flags.
 * The sizing functions share one calculation, which adds the difference between wanted and current
 * content size to the window's frame, so the size of the window's own decorations need not be
 * known. They differ in how the new frame is applied: at once, through the animator, or with the
 * window's own animated resize.
 */
#include <kit/NVWindowHelpers.h>

#include <platform/ui/AnimationContext.h>
#include <platform/ui/Window.h>
#include <platform/ui/View.h>

namespace {

// NOTE: the title-bar strip the content view keeps above the content.
constexpr double kContentHeightAllowance = 37;
constexpr float kResizeDuration = 0.1f;

ns::Rect contentViewFrame(ns::Window& window)
{
    auto content = window.contentView();
    return content ? content->frame() : ns::zeroRect();
}

ns::Rect frameForContentSize(ns::Window& window, ns::Size size, double borderThickness)
{
    return nv_frameForContentSize(contentViewFrame(window).size, window.frame(), size, borderThickness);
}

}

ns::Rect nv_frameForContentSize(ns::Size content, ns::Rect frame, ns::Size wanted, double borderThickness)
{
    double dW = wanted.width - content.width;
    double dH = wanted.height - (content.height - borderThickness);
    // Half the width change goes to each side and the top edge stays put, as y grows upwards.
    // Content 400×300 in a frame at (100, 100) of 400×322, wanted 500×350 with no border, gives dW
    // 100 and dH 50: a frame at (50, 50) of 500×372, its top still at 422.
    return ns::makeRect(frame.origin.x + dW * -0.5, frame.origin.y - dH, frame.size.width + dW, frame.size.height + dH);
}

ns::Size nv_contentSize(ns::Window& window)
{
    auto frame = contentViewFrame(window);
    // A content view of 400×300 is reported as 400×263.
    return { frame.width(), frame.height() - kContentHeightAllowance };
}

void nv_setContentSize(ns::Window& window, ns::Size size, bool animated, double customBorderThickness)
{
    auto frame = frameForContentSize(window, size, customBorderThickness);
    if (!animated) {
        window.setFrame(frame, true);
        return;
    }
    ns::AnimationContext::beginGrouping();
    // Set inside the group, so that the duration applies to this resize and not to animations
    // outside it.
    ns::AnimationContext::currentContext()->setDuration(kResizeDuration);
    window.animator()->setFrame(frame, true);
    ns::AnimationContext::endGrouping();
}

void nv_setContentSize(ns::Window& window, ns::Size size, bool animated)
{
    nv_setContentSize(window, size, animated, 0);
}

void nv_originalSetContentSize(ns::Window& window, ns::Size size, bool animated)
{
    window.setFrame(frameForContentSize(window, size, 0), true, animated);
}

void nv_setResizable(ns::Window& window, bool flag)
{
    unsigned mask = window.styleMask();
    window.setStyleMask(flag ? mask | ns::WindowStyleMaskResizable : mask & ~static_cast<unsigned>(ns::WindowStyleMaskResizable));
}

void nv_enableFullScreen(ns::Window& window)
{
    // This replaces the window's whole collection behaviour; flags set earlier are not merged in.
    window.setCollectionBehavior(ns::WindowCollectionBehaviorCanJoinAllSpaces | ns::WindowCollectionBehaviorFullScreenPrimary);
}

void nv_disableFullScreen(ns::Window& window)
{
    window.setCollectionBehavior(ns::WindowCollectionBehaviorCanJoinAllSpaces);
}

bool nv_isFullScreen(const ns::Window& window)
{
    return window.styleMask() & ns::WindowStyleMaskFullScreen;
}
