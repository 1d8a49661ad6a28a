/*
 * Tracks the pointer through one area made when the interface loads; entering and leaving switch
 * the cell's flag and the cursor together.
 */
#include <kit/NVButton.h>
#include <platform/ui/Cursor.h>

NVButton::~NVButton()
{
    if (m_trackingArea)
        removeTrackingArea(m_trackingArea);
}

void NVButton::awakeFromNib()
{
    Button::awakeFromNib();
    makeTrackingArea();
}

void NVButton::setHovered(bool hovered)
{
    // A cell of another class has no flag to set, but the button is still redrawn.
    if (auto hoverCell = std::dynamic_pointer_cast<NVButtonCell>(cell()))
        hoverCell->setHovered(hovered);
    setNeedsDisplay(true);
}

void NVButton::mouseEntered(const ns::Event& event)
{
    Button::mouseEntered(event);
    setHovered(true);
    ns::Cursor::pointingHandCursor()->set();
}

void NVButton::mouseExited(const ns::Event& event)
{
    Button::mouseExited(event);
    setHovered(false);
    ns::Cursor::arrowCursor()->set();
}

void NVButton::makeTrackingArea()
{
    if (m_trackingArea)
        return;
    // With the visible-rectangle option the area follows the button, so later resizing needs no
    // new one.
    m_trackingArea = std::make_shared<ns::TrackingArea>(bounds(), TrackingOptions, std::static_pointer_cast<ns::Responder>(shared_from_this()));
    addTrackingArea(m_trackingArea);
}
