/*
 * Maps a value in a range to a knob position and back, and sends the action when the user changes
 * the value. The mouse methods go through trackTo and the keys through userSetValue; both end in
 * setDoubleValue, which clamps, stores and asks for the redraw. Callers compare the value before
 * and after to learn whether it changed, so a move past an end that is already reached sends
 * nothing.
 */
#include <platform/ui/ControlStyle.h>
#include <platform/ui/Event.h>
#include <platform/ui/InterfaceValues.h>
#include <platform/ui/Slider.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ns {

namespace {

constexpr double kTrackHeight = 4;
constexpr double kKeyStepsPerRange = 20;
constexpr double kPageStepsPerRange = 5;

}

void Slider::setRange(double minValue, double maxValue)
{
    if (!std::isfinite(minValue) || !std::isfinite(maxValue) || minValue > maxValue)
        return;
    m_minValue = minValue;
    m_maxValue = maxValue;
    double value = m_value;
    // NaN equals nothing, so setDoubleValue cannot return early and clamps the old value into the
    // new range: 0.8 becomes 0.5 when the range becomes 0 to 0.5.
    m_value = std::nan("");
    setDoubleValue(value);
    setNeedsDisplay(true);
}

void Slider::setDoubleValue(double value)
{
    // std::clamp would let NaN through, since every comparison with it is false. An infinite value
    // is clamped to an end.
    if (std::isnan(value))
        return;
    value = std::clamp(value, m_minValue, m_maxValue);
    if (value == m_value)
        return;
    double before = knobCentre().x;
    m_value = value;
    double after = knobCentre().x;
    // The old position is NaN when setRange has just cleared the value, and no band can be
    // computed from it.
    if (!std::isfinite(before)) {
        setNeedsDisplay(true);
        return;
    }
    // Only the band the knob sweeps changes (the track's filled part ends under the knob): both
    // places of the knob, and a point beyond them for its antialiased edge.
    double reach = KnobDiameter / 2 + 1;
    // At width 116 and range 0 to 1, going from 0.2 to 0.5 moves the centre from 28 to 58. With a
    // reach of 9 the band runs from 19 to 67.
    double from = std::min(before, after) - reach;
    setNeedsDisplayInRect(makeRect(from, 0, std::max(before, after) + reach - from, bounds().height()));
}

Point Slider::knobCentre() const
{
    double inset = KnobDiameter / 2;
    double span = std::max(0.0, bounds().width() - KnobDiameter);
    // A range of one value would divide zero by zero, so the knob then rests at the left end.
    double fraction = m_maxValue > m_minValue ? (m_value - m_minValue) / (m_maxValue - m_minValue) : 0;
    return { inset + span * fraction, bounds().height() / 2 };
}

double Slider::valueAtX(double x) const
{
    double span = bounds().width() - KnobDiameter;
    if (span <= 0)
        return m_minValue;
    // The inverse of knobCentre: at width 116, x 58 gives (58 - 8) / 100 = 0.5. Points left of 8
    // or right of 108 give the ends.
    double fraction = std::clamp((x - KnobDiameter / 2) / span, 0.0, 1.0);
    return m_minValue + fraction * (m_maxValue - m_minValue);
}

bool Slider::trackTo(const Event& event)
{
    double before = m_value;
    setDoubleValue(valueAtX(convertPointFromView(event.locationInWindow(), nullptr).x));
    return m_value != before;
}

void Slider::mouseDown(const Event& event)
{
    if (!isEnabled())
        return;
    m_tracking = true;
    m_changedWhileTracking = trackTo(event);
    if (m_continuous && m_changedWhileTracking)
        sendAction(action(), target());
}

void Slider::mouseDragged(const Event& event)
{
    if (!m_tracking)
        return;
    // Called on its own line, because inside the || below it would be skipped once a change had
    // been noted, and the knob would stop following.
    bool changed = trackTo(event);
    m_changedWhileTracking = m_changedWhileTracking || changed;
    if (m_continuous && changed)
        sendAction(action(), target());
}

void Slider::mouseUp(const Event& event)
{
    // Clears the flag before any action goes out. A release whose press was ignored, as on a
    // disabled slider, ends here.
    if (!std::exchange(m_tracking, false))
        return;
    bool changed = trackTo(event);
    // Without continuous sending, a drag from 0.2 to 0.5 and back to 0.2 still sends the action
    // once, since the change on the way was noted.
    if (m_continuous ? changed : (changed || m_changedWhileTracking))
        sendAction(action(), target());
}

void Slider::keyDown(const Event& event)
{
    double range = m_maxValue - m_minValue;
    std::optional<double> value;
    switch (event.keyCode()) {
    case KeyCodeRightArrow:
    case KeyCodeUpArrow:
        value = m_value + range / kKeyStepsPerRange;
        break;
    case KeyCodeLeftArrow:
    case KeyCodeDownArrow:
        value = m_value - range / kKeyStepsPerRange;
        break;
    case KeyCodePageUp:
        value = m_value + range / kPageStepsPerRange;
        break;
    case KeyCodePageDown:
        value = m_value - range / kPageStepsPerRange;
        break;
    case KeyCodeHome:
        value = m_minValue;
        break;
    case KeyCodeEnd:
        value = m_maxValue;
        break;
    default:
        break;
    }
    // Other keys, and every key while disabled, go on to the base class. A step may overshoot the
    // range here; setDoubleValue clamps it.
    if (!value || !isEnabled())
        return Control::keyDown(event);
    userSetValue(*value);
}

void Slider::userSetValue(double value)
{
    double before = m_value;
    setDoubleValue(value);
    if (m_value != before)
        sendAction(action(), target());
}

void Slider::drawRect(Rect)
{
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    bool enabled = isEnabled();
    Point knob = knobCentre();
    double trackY = (bounds().height() - kTrackHeight) / 2;
    // The track reaches 2 points, its corner radius, beyond the outermost knob centres: at width
    // 116 it runs from 6 to 110 while the centre runs from 8 to 108.
    double trackLength = std::max(0.0, bounds().width() - KnobDiameter + kTrackHeight);
    Rect track = makeRect(KnobDiameter / 2 - kTrackHeight / 2, trackY, trackLength, kTrackHeight);
    context->setFillColor(controlstyle::border(enabled));
    context->fillPath(BezierPath::roundedRect(track, kTrackHeight / 2, kTrackHeight / 2));
    Rect filled = makeRect(track.minX(), trackY, knob.x - track.minX(), kTrackHeight);
    context->setFillColor(controlstyle::accent(enabled));
    context->fillPath(BezierPath::roundedRect(filled, kTrackHeight / 2, kTrackHeight / 2));

    // The outline is 1 point wide and centred on the path, so a radius of 7.5 makes the drawn knob
    // exactly 16 across.
    double r = KnobDiameter / 2 - 0.5;
    auto knobPath = BezierPath::oval(makeRect(knob.x - r, knob.y - r, 2 * r, 2 * r));
    knobPath.setLineWidth(1);
    context->setFillColor(controlstyle::bezel(true));
    context->fillPath(knobPath);
    context->setStrokeColor(controlstyle::border(enabled));
    context->strokePath(knobPath);
}

bool Slider::setInterfaceProperty(const std::string& name, const std::string& text)
{
    if (name == "minValue" || name == "maxValue" || name == "doubleValue") {
        auto number = interfaceNumber(text);
        if (!number)
            return false;
        // The ends arrive one at a time, so the other end is pushed along to keep the range valid:
        // from 0 to 1, a minValue of 5 gives 5 to 5, and a maxValue of 10 then gives 5 to 10. A
        // doubleValue is clamped into the range as it stands at that moment.
        if (name == "minValue")
            setRange(*number, std::max(*number, m_maxValue));
        else if (name == "maxValue")
            setRange(std::min(*number, m_minValue), *number);
        else
            setDoubleValue(*number);
        return true;
    }
    if (name == "continuous") {
        auto flag = interfaceBool(text);
        if (flag)
            m_continuous = *flag;
        return flag.has_value();
    }
    return Control::setInterfaceProperty(name, text);
}

}
