/*
 * Shows a colour and lets the user change it through the backend's colour panel. A click or the
 * accessibility press ends in activate, which hands the panel two callbacks: one stores a picked
 * colour and sends the action, the other deactivates the well. Both carry the session number of
 * their activation, so callbacks from an earlier one have no effect.
 */
#include <platform/ui/Backend.h>
#include <platform/ui/Accessibility.h>
#include <platform/ui/ColorWell.h>
#include <platform/ui/ControlStyle.h>
#include <platform/ui/Event.h>
#include <platform/ui/InterfaceValues.h>
#include <platform/ui/KeyCode.h>

namespace ns {

void ColorWell::setColor(ColorRef color)
{
    // Refusing none keeps m_color set from construction on; drawRect relies on that when it
    // dereferences it.
    if (!color || color == m_color)
        return;
    m_color = std::move(color);
    setNeedsDisplay(true);
}

void ColorWell::activate(bool)
{
    if (m_active || !isEnabled())
        return;
    m_active = true;
    setNeedsDisplay(true);
    // NOTE: a session number, so that a panel that closes after the well was activated again
    // cannot deactivate the newer session.
    unsigned session = ++m_session;
    // Weak, so the callbacks do not keep the well alive. shared_from_this needs a shared_ptr that
    // already owns the well.
    std::weak_ptr<ColorWell> weakSelf = std::static_pointer_cast<ColorWell>(shared_from_this());
    Backend::current().showColorPanel({
        m_color,
        [weakSelf, session](ColorRef picked) {
            auto well = weakSelf.lock();
            // Drops a pick that comes after the well has gone or been deactivated, belongs to an
            // older session, or has no colour.
            if (!well || !well->m_active || well->m_session != session || !picked)
                return;
            well->setColor(std::move(picked));
            // Sent here because setColor sends none; picking the current colour again still sends
            // it.
            well->sendAction(well->action(), well->target());
        },
        [weakSelf, session] {
            // Session 1 ends in deactivate, which makes the number 2, and a new activation makes
            // it 3. A late close from session 1 then finds 3 and leaves the well active.
            if (auto well = weakSelf.lock(); well && well->m_session == session)
                well->deactivate();
        },
    });
}

void ColorWell::deactivate()
{
    if (!m_active)
        return;
    m_active = false;
    ++m_session;
    setNeedsDisplay(true);
}

void ColorWell::mouseDown(const Event&)
{
    m_pressed = isEnabled();
}

void ColorWell::mouseUp(const Event& event)
{
    // Only a release that follows a press on the enabled well counts, and the flag is cleared
    // wherever the pointer is.
    if (!std::exchange(m_pressed, false))
        return;
    if (pointInRect(convertPointFromView(event.locationInWindow(), nullptr), bounds()))
        activate(true);
}

void ColorWell::keyDown(const Event& event)
{
    if (event.keyCode() == KeyCodeEscape && m_active)
        return Backend::current().cancelColorPanel();
    Control::keyDown(event);
}

std::vector<std::string> ColorWell::accessibilityActionNames() const
{
    return { AccessibilityPressAction };
}

bool ColorWell::accessibilityPerformAction(const std::string& action)
{
    if (action != AccessibilityPressAction)
        return false;
    if (isEnabled())
        activate(true);
    // The action was recognised, so this is true even when the well is disabled and does not open
    // the panel.
    return true;
}

void ColorWell::drawRect(Rect)
{
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    bool enabled = isEnabled();
    controlstyle::drawBezel(*context, bounds(), 4, enabled);
    Rect swatch = makeRect(5, 5, bounds().width() - 10, bounds().height() - 10);
    // Disabled halves the colour's own alpha: 0.8 is drawn as 0.4.
    context->setFillColor(enabled ? m_color : m_color->colorWithAlphaComponent(m_color->alphaComponent() * 0.5));
    context->fillRect(swatch);
    if (m_active) {
        auto ring = BezierPath::roundedRect(makeRect(1.5, 1.5, bounds().width() - 3, bounds().height() - 3), 3, 3);
        ring.setLineWidth(3);
        context->setStrokeColor(controlstyle::accent(true));
        context->strokePath(ring);
    }
}

bool ColorWell::setInterfaceProperty(const std::string& name, const std::string& text)
{
    if (name == "color") {
        auto color = interfaceColor(text);
        if (color)
            setColor(*color);
        return color.has_value();
    }
    return Control::setInterfaceProperty(name, text);
}

}
