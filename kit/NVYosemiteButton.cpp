/*
 * Turns pointer events into a look and an action. A press on an enabled button sets the cell's
 * mouseDown flag and asks for a redraw; the release clears the flag and sends the action if the
 * pointer is still inside the bounds. With a cell of another type, both go on to the platform
 * button.
 */
#include <kit/NVYosemiteButton.h>
#include <platform/ui/Cursor.h>
#include <platform/ui/Event.h>

void NVYosemiteButton::awakeFromNib()
{
    Button::awakeFromNib();
    m_trackingArea = std::make_shared<ns::TrackingArea>(bounds(), TrackingOptions, std::static_pointer_cast<ns::Responder>(shared_from_this()));
    addTrackingArea(m_trackingArea);
    updateEnabled();
}

void NVYosemiteButton::setEnabled(bool flag)
{
    Button::setEnabled(flag);
    updateEnabled();
}

void NVYosemiteButton::updateEnabled()
{
    setAlphaValue(isEnabled() ? 1.0 : 0.5);
}

void NVYosemiteButton::mouseDown(const ns::Event& event)
{
    if (!isEnabled())
        return;
    auto cell = pressCell();
    if (!cell) {
        Button::mouseDown(event);
        return;
    }
    cell->setMouseDown(true);
    setNeedsDisplay(true);
}

void NVYosemiteButton::mouseUp(const ns::Event& event)
{
    auto cell = pressCell();
    if (!cell) {
        Button::mouseUp(event);
        return;
    }
    // Cleared before the enabled test, so a button disabled while it is held down does not keep
    // the flag set.
    cell->setMouseDown(false);
    if (!isEnabled())
        return;
    setNeedsDisplay(true);
    ns::Point point = convertPointFromView(event.locationInWindow(), nullptr);
    if (ns::pointInRect(point, bounds()))
        sendAction(action(), target());
}

void NVYosemiteButton::mouseEntered(const ns::Event&)
{
    ns::Cursor::pointingHandCursor()->set();
}

void NVYosemiteButton::mouseExited(const ns::Event&)
{
    ns::Cursor::arrowCursor()->set();
}
