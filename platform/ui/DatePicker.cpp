#include <platform/foundation/Calendar.h>
#include <platform/ui/Window.h>
#include <platform/ui/ControlStyle.h>
#include <platform/ui/DatePicker.h>
#include <platform/ui/Event.h>

#include <cctype>

namespace ns {

namespace {

constexpr double kTextInset = 6;

}

void DatePicker::setDateValue(Date date)
{
    m_typed.clear();
    if (date == m_date)
        return;
    m_date = date;
    setNeedsDisplay(true);
}

void DatePicker::selectField(Field field)
{
    m_typed.clear();
    if (field == m_field)
        return;
    m_field = field;
    setNeedsDisplay(true);
}

std::string DatePicker::text() const
{
    return m_formatter.stringFromDate(m_date);
}

DatePicker::Layout DatePicker::layout() const
{
    Layout result { text() };
    const std::string& s = result.text;
    // The hour is the first run of digits, the minute the second, whatever stands around them.
    auto run = [&](std::size_t from, std::size_t& start, std::size_t& end) {
        start = from;
        while (start < s.size() && !std::isdigit(static_cast<unsigned char>(s[start])))
            ++start;
        end = start;
        while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end])))
            ++end;
    };
    run(0, result.hourStart, result.hourEnd);
    run(result.hourEnd, result.minuteStart, result.minuteEnd);
    return result;
}

double DatePicker::textX(const Layout& layout, std::size_t byte) const
{
    return kTextInset + font().sizeOfText(layout.text.substr(0, byte)).width;
}

bool DatePicker::usesTwelveHours() const
{
    auto c = Calendar::current().components(m_date);
    Date afternoon = Calendar::current().dateFrom(c.year, c.month, c.day, 13, 0, 0);
    return m_formatter.stringFromDate(afternoon).find("13") == std::string::npos;
}

void DatePicker::setField(int hour, int minute)
{
    auto& calendar = Calendar::current();
    auto c = calendar.components(m_date);
    m_date = calendar.dateFrom(c.year, c.month, c.day, hour, minute, c.second);
    setNeedsDisplay(true);
}

void DatePicker::userChanged(Date before)
{
    if (m_date != before)
        sendAction(action(), target());
}

void DatePicker::stepSelectedField(int delta)
{
    if (!isEnabled())
        return;
    m_typed.clear();
    Date before = m_date;
    auto c = Calendar::current().components(m_date);
    if (m_field == Field::Hour)
        setField(((c.hour + delta) % 24 + 24) % 24, c.minute);
    else
        setField(c.hour, ((c.minute + delta) % 60 + 60) % 60);
    userChanged(before);
}

void DatePicker::typeDigit(int digit)
{
    Date before = m_date;
    auto c = Calendar::current().components(m_date);
    bool twelve = usesTwelveHours();
    int limit = m_field == Field::Minute ? 59 : (twelve ? 12 : 23);
    m_typed += static_cast<char>('0' + digit);
    int value = std::stoi(m_typed);
    if (value > limit) {
        m_typed = std::string(1, static_cast<char>('0' + digit));
        value = digit;
    }
    if (m_field == Field::Minute) {
        setField(c.hour, value);
    } else if (!twelve) {
        setField(value, c.minute);
    } else if (value > 0) {
        // The half of the day stays as it was.
        setField(value % 12 + (c.hour >= 12 ? 12 : 0), c.minute);
    }
    bool fieldFull = m_typed.size() == 2 || value * 10 > limit;
    if (fieldFull && m_field == Field::Hour) {
        m_field = Field::Minute;
        m_typed.clear();
        setNeedsDisplay(true);
    } else if (fieldFull) {
        m_typed.clear();
    }
    userChanged(before);
}

void DatePicker::mouseDown(const Event& event)
{
    if (!isEnabled())
        return;
    if (auto w = window())
        w->makeFirstResponder(std::static_pointer_cast<Responder>(shared_from_this()));
    Point point = convertPointFromView(event.locationInWindow(), nullptr);
    if (point.x >= bounds().width() - StepperWidth) {
        stepSelectedField(point.y >= bounds().height() / 2 ? 1 : -1);
        return;
    }
    auto parts = layout();
    double minuteStart = textX(parts, parts.hourEnd);
    selectField(point.x >= minuteStart ? Field::Minute : Field::Hour);
}

void DatePicker::keyDown(const Event& event)
{
    if (!isEnabled())
        return Control::keyDown(event);
    switch (event.keyCode()) {
    case KeyCodeUpArrow:
        return stepSelectedField(1);
    case KeyCodeDownArrow:
        return stepSelectedField(-1);
    case KeyCodeLeftArrow:
        return selectField(Field::Hour);
    case KeyCodeRightArrow:
        return selectField(Field::Minute);
    case KeyCodeTab:
        return selectField(m_field == Field::Hour ? Field::Minute : Field::Hour);
    default:
        break;
    }
    const std::string& typed = event.characters();
    if (typed.size() == 1 && std::isdigit(static_cast<unsigned char>(typed[0])))
        return typeDigit(typed[0] - '0');
    Control::keyDown(event);
}

void DatePicker::drawRect(Rect)
{
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    bool enabled = isEnabled();
    Rect field = makeRect(0, 0, bounds().width() - StepperWidth - 3, bounds().height());
    controlstyle::drawBezel(*context, field, 3, enabled);

    auto parts = layout();
    auto w = window();
    bool editing = enabled && w && w->firstResponder().get() == this;
    Size lineSize = font().sizeOfText(parts.text);
    double y = (field.height() - lineSize.height) / 2;
    if (editing) {
        std::size_t start = m_field == Field::Hour ? parts.hourStart : parts.minuteStart;
        std::size_t end = m_field == Field::Hour ? parts.hourEnd : parts.minuteEnd;
        double x0 = textX(parts, start);
        double x1 = textX(parts, end);
        context->setFillColor(controlstyle::accent(true)->colorWithAlphaComponent(0.3));
        context->fillPath(BezierPath::roundedRect(makeRect(x0 - 1, y, x1 - x0 + 2, lineSize.height), 2, 2));
    }
    context->drawText(parts.text, { kTextInset, y }, TextAttributes { font(), controlstyle::text(enabled) });

    Rect stepper = makeRect(bounds().width() - StepperWidth, 1, StepperWidth, bounds().height() - 2);
    controlstyle::drawBezel(*context, stepper, 4, enabled);
    double cx = stepper.minX() + stepper.width() / 2;
    double mid = stepper.minY() + stepper.height() / 2;
    controlstyle::drawChevron(*context, { cx, mid + stepper.height() / 4 }, 6, true, controlstyle::text(enabled));
    controlstyle::drawChevron(*context, { cx, mid - stepper.height() / 4 }, 6, false, controlstyle::text(enabled));
}

}
