/*
 * Builds the switch from three images and slides two of them between frames computed once in
 * awakeFromNib. State changes funnel through the three-argument setOn, which stores the state,
 * moves the background and the handle and, unless silent, has stateDidChange save, call back and
 * send the action when the slide ends. Clicks come in through hitTest and mouseUp, presses through
 * accessibilityPerformAction, saved values through loadFromDefaults. Loading the interface ends by
 * setting the switch on, so a state set or loaded earlier is overwritten.
 */
#include <kit/DDSwitchView.h>
#include <platform/ui/AnimationContext.h>
#include <platform/foundation/Log.h>
#include <platform/foundation/UserDefaults.h>
#include <platform/ui/ActionCell.h>
#include <platform/ui/Cursor.h>
#include <platform/ui/Accessibility.h>
#include <platform/ui/ViewAnimator.h>

namespace {

std::shared_ptr<ns::ImageView> imageView(ns::Rect frame, ns::ImageRef image)
{
    auto view = std::make_shared<ns::ImageView>(frame);
    view->setImage(std::move(image));
    return view;
}

ns::Size sizeOf(const ns::ImageRef& image)
{
    // An image that cannot be found counts as zero by zero, so the layout goes on with an empty
    // frame.
    return image ? image->size() : ns::Size {};
}

}

const ns::ClassInfo& DDSwitchView::cellClass() const
{
    // An action cell is the kind that holds a target and an action, which stateDidChange reads
    // back.
    return ns::ActionCell::staticClassInfo();
}

void DDSwitchView::awakeFromNib()
{
    Control::awakeFromNib();
    auto container = ns::Image::imageNamed(ContainerImageName);
    auto background = ns::Image::imageNamed(BackgroundImageName);
    auto handle = ns::Image::imageNamed(HandleImageName);
    ns::Size c = sizeOf(container), b = sizeOf(background), h = sizeOf(handle);
    double width = bounds().width();

    m_backgroundImageView = imageView(ns::makeRect(0, 0, b.width, b.height), background);

    m_containerView = std::make_shared<ns::View>(ns::makeRect(0, 4, c.width, c.height));
    // The layer has to be requested first: the next line dereferences it to round the corners.
    m_containerView->setWantsLayer(true);
    m_containerView->layer()->setCornerRadius(ContainerCornerRadius);
    m_containerView->addSubview(m_backgroundImageView);
    m_containerLayer = m_containerView->layer();
    addSubview(m_containerView);

    // Added after the sliding background and before the handle, so the track's image covers the
    // first and lies under the second.
    addSubview(imageView(bounds(), container));

    m_handleImageView = imageView(ns::makeRect(width - h.width + 3, -1, h.width, h.height), handle);
    setWantsLayer(true);
    addSubview(m_handleImageView);

    // The handle overhangs the switch by 3 at either end. With a width of 60 and a handle 26 wide,
    // it moves between x = 37 (on) and x = -3 (off), while the background moves between 0 and -57.
    m_backgroundOnFrame = ns::makeRect(0, 0, b.width, b.height);
    m_backgroundOffFrame = ns::makeRect(3 - width, 0, b.width, b.height);
    m_handleOnFrame = ns::makeRect(width - h.width + 3, -1, h.width, h.height);
    m_handleOffFrame = ns::makeRect(-3, -1, h.width, h.height);

    setOn(true, true, false);
    reapplyLayer();
}

void DDSwitchView::setEnabled(bool flag)
{
    Control::setEnabled(flag);
    setAlphaValue(flag ? 1.0 : 0.5);
}

void DDSwitchView::reapplyLayer()
{
    // The kept layer is the one rounded in awakeFromNib, so the corner radius returns with it.
    if (m_containerView && !m_containerView->layer())
        m_containerView->setLayer(m_containerLayer);
}

void DDSwitchView::setOn(bool on, bool silent, bool animated)
{
    // NOTE: stored before anything moves: an action sent when the slide ends reads the new state.
    m_on = on;
    ns::Rect backgroundTarget = on ? m_backgroundOnFrame : m_backgroundOffFrame;
    ns::Rect handleTarget = on ? m_handleOnFrame : m_handleOffFrame;
    // Read before the group below sets a duration of its own, so that a caller's zero-duration
    // context still moves the views at once.
    if (ns::AnimationContext::currentContext()->duration() == 0)
        animated = false;

    std::weak_ptr<DDSwitchView> weakSelf = std::static_pointer_cast<DDSwitchView>(shared_from_this());
    ns::AnimationContext::runAnimationGroup(
        [&](ns::AnimationContext& context) {
            context.setDuration(static_cast<double>(0.1f));
            for (auto& [view, target] : { std::pair { m_backgroundImageView, backgroundTarget }, std::pair { m_handleImageView, handleTarget } }) {
                // Before awakeFromNib there are no views to move; the state is stored all the
                // same.
                if (!view)
                    continue;
                if (animated)
                    view->animator()->setFrame(target);
                else
                    view->setFrame(target);
            }
        },
        [weakSelf, on, silent] {
            // The slide may outlive the switch, hence the weak pointer. The callback gets the
            // state of its own change, but saving reads m_on: if off and then on are both set
            // before either completion runs, the callbacks get false and true while both saves
            // write true.
            auto self = weakSelf.lock();
            if (self && !silent)
                self->stateDidChange(on);
        });
}

void DDSwitchView::stateDidChange(bool on)
{
    if (m_persistValue)
        saveStateToDefaults();
    if (m_stateDidChangeBlock)
        m_stateDidChangeBlock(*this, on);
    // Without a target nothing goes up the responder chain.
    auto target = this->target();
    if (target && !action().empty())
        sendAction(action(), target);
}

void DDSwitchView::resetCursorRects()
{
    Control::resetCursorRects();
    addCursorRect(bounds(), ns::Cursor::pointingHandCursor());
}

std::shared_ptr<ns::View> DDSwitchView::hitTest(ns::Point pointInSuperview)
{
    // The base only decides whether the point hits; an image found there is exchanged for the
    // switch, which then gets the mouse events.
    if (!View::hitTest(pointInSuperview))
        return nullptr;
    return std::static_pointer_cast<View>(shared_from_this());
}

void DDSwitchView::mouseUp(const ns::Event&)
{
    if (isEnabled())
        setOn(!m_on, false);
}

std::vector<std::string> DDSwitchView::accessibilityActionNames() const
{
    return { ns::AccessibilityPressAction };
}

bool DDSwitchView::accessibilityPerformAction(const std::string& action)
{
    if (action != ns::AccessibilityPressAction)
        return false;
    accessibilitySetOverrideValue(ns::format(AccessibilityTitleFormat, { m_on ? "On" : "Off" }), ns::AccessibilityTitleAttribute);
    setOn(!m_on, false);
    return true;
}

void DDSwitchView::setPersistValue(bool flag)
{
    // Repeating the same value must not reload, or a state changed silently since would be lost.
    if (flag == m_persistValue)
        return;
    if (flag)
        loadFromDefaults();
    m_persistValue = flag;
}

std::string DDSwitchView::defaultsKey() const
{
    return ns::format(DefaultsKeyFormat, { identifier() });
}

void DDSwitchView::loadFromDefaults()
{
    if (identifier().empty())
        return;
    // A key never saved differs from a saved false: it leaves the current state alone.
    auto stored = ns::UserDefaults::standardUserDefaults().objectForKey(defaultsKey());
    if (!stored.isNone())
        setOn(stored.boolValue(), true, false);
}

void DDSwitchView::saveStateToDefaults()
{
    if (identifier().empty())
        return;
    auto& defaults = ns::UserDefaults::standardUserDefaults();
    defaults.setBool(defaultsKey(), m_on);
    defaults.synchronize();
}

ns::BezierPath DDSwitchView::focusRingPath() const
{
    // Bounds 20 high with a ring 4 wide give a rectangle 24 high and a radius of 12, so the ends
    // stay half circles.
    double half = FocusRingWidth / 2;
    ns::Rect around = ns::insetRect(bounds(), -half, -half);
    return ns::BezierPath::roundedRect(around, around.height() / 2, around.height() / 2);
}

std::optional<std::string> DDSwitchView::accessibilityOwnAttributeValue(const std::string& attribute) const
{
    if (attribute == ns::AccessibilityRoleAttribute)
        return ns::AccessibilityRoleSwitch;
    if (attribute == ns::AccessibilityValueAttribute)
        return std::string(m_on ? "1" : "0");
    return Control::accessibilityOwnAttributeValue(attribute);
}
