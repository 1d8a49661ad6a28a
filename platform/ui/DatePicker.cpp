/*
 * Edits the hour and minute of a date by clicks, keys and a stepper, one selected field at a time.
 * The formatter's parts give the text and each field's byte range, and those ranges decide the
 * field order, the hit test and the highlight. User edits write the date through setField, then
 * userChanged compares it with the date taken beforehand and sends the action only if they differ.
 * Typed digits gather in m_typed, which is emptied when the selection moves or the date is changed
 * by other means, so that the next digit starts a new entry.
 */
#include <platform/foundation/Calendar.h>
#include <platform/ui/Window.h>
#include <platform/ui/ControlStyle.h>
#include <platform/ui/DatePicker.h>
#include <platform/ui/Event.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace ns {

namespace {

constexpr double kTextInset = 6;

// The first character of UTF-8 text, ASCII letters in lower case.
std::string firstCharacter(const std::string& text)
{
    if (text.empty())
        return {};
    std::size_t length = 1;
    // Continuation bytes in UTF-8 have the form 10xxxxxx; taking them with the lead byte keeps a
    // character such as "é" (two bytes) whole.
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        ++length;
    std::string first = text.substr(0, length);
    if (length == 1)
        first[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(first[0])));
    return first;
}

}

void DatePicker::setDateValue(Date date)
{
    // Emptied even when the date stays the same, so that the next digit does not extend an entry
    // begun before the call.
    m_typed.clear();
    if (date == m_date)
        return;
    m_date = date;
    setNeedsDisplay(true);
}

std::vector<DatePicker::Field> DatePicker::fields() const
{
    auto parts = m_formatter.partsFromDate(m_date);
    std::vector<Field> shown;
    for (Field field : { Field::Hour, Field::Minute, Field::DayPeriod }) {
        if (field != Field::DayPeriod || !parts.dayPeriod.isEmpty())
            shown.push_back(field);
    }
    // Sorting by where each range starts puts the day period first in locales that write it before
    // the time: "PM 3:05" gives DayPeriod, Hour, Minute.
    std::stable_sort(shown.begin(), shown.end(), [&](Field a, Field b) { return rangeOf(parts, a).start < rangeOf(parts, b).start; });
    return shown;
}

void DatePicker::selectField(Field field)
{
    // The entry ends even when the field is already selected or is refused, so a click on the same
    // field restarts its digits.
    m_typed.clear();
    auto shown = fields();
    if (field == m_field || std::find(shown.begin(), shown.end(), field) == shown.end())
        return;
    m_field = field;
    setNeedsDisplay(true);
}

bool DatePicker::moveSelection(int direction)
{
    auto shown = fields();
    auto at = std::find(shown.begin(), shown.end(), m_field);
    // A selected field that is not among those shown has no place to move from, so the first one
    // shown is taken, whatever the direction.
    std::ptrdiff_t index = at == shown.end() ? 0 : (at - shown.begin()) + direction;
    if (index < 0 || index >= static_cast<std::ptrdiff_t>(shown.size()))
        return false;
    selectField(shown[static_cast<std::size_t>(index)]);
    return true;
}

void DatePicker::keyViewLoopDidSelect(bool forward)
{
    auto shown = fields();
    if (!shown.empty())
        selectField(forward ? shown.front() : shown.back());
}

std::string DatePicker::text() const
{
    return m_formatter.stringFromDate(m_date);
}

DateFormatter::Range DatePicker::rangeOf(const DateFormatter::Parts& parts, Field field) const
{
    switch (field) {
    case Field::Hour:
        return parts.hour;
    case Field::Minute:
        return parts.minute;
    case Field::DayPeriod:
        break;
    }
    return parts.dayPeriod;
}

double DatePicker::textX(const DateFormatter::Parts& parts, std::size_t byte) const
{
    // The width of the text before the byte, plus the same inset at which drawRect starts the
    // text; the two must agree for clicks and highlight to line up.
    return kTextInset + font().sizeOfText(parts.text.substr(0, byte)).width;
}

void DatePicker::setField(int hour, int minute)
{
    auto& calendar = Calendar::current();
    auto c = calendar.components(m_date);
    // The day and the second are read back from the date and passed on unchanged, so an hour or
    // minute that wraps carries nothing into the day.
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
    // The remainder of a negative number is negative in C++, hence the added 24: one step down
    // from hour 0 gives -1 % 24 = -1, then (-1 + 24) % 24 = 23. For the day period an even delta
    // ends in the same half, so it changes nothing.
    if (m_field == Field::Hour)
        setField(((c.hour + delta) % 24 + 24) % 24, c.minute);
    else if (m_field == Field::Minute)
        setField(c.hour, ((c.minute + delta) % 60 + 60) % 60);
    else if (delta % 2 != 0)
        setField((c.hour + 12) % 24, c.minute);
    userChanged(before);
}

void DatePicker::typeDigit(int digit)
{
    if (m_field == Field::DayPeriod)
        return;
    Date before = m_date;
    auto c = Calendar::current().components(m_date);
    bool twelve = m_formatter.usesDayPeriod();
    // NOTE: a twelve-hour hour takes 13 to 23 too, as the afternoon's hours.
    int limit = m_field == Field::Minute ? 59 : 23;
    m_typed += static_cast<char>('0' + digit);
    int value = std::stoi(m_typed);
    // A second digit that overshoots begins a new entry: in the hour, "2" then "7" makes 27, above
    // 23, so the hour becomes 7.
    if (value > limit) {
        m_typed = std::string(1, static_cast<char>('0' + digit));
        value = digit;
    }
    // Each digit takes effect at once, and a second one sets the field again from both. A zero in
    // a twelve-hour hour changes nothing but stays in m_typed, so "0" then "9" reads as 9. Twelve
    // counts as zero within its half: 12 typed in the afternoon gives 12 % 12 + 12 = 12, in the
    // morning 0.
    if (m_field == Field::Minute) {
        setField(c.hour, value);
    } else if (!twelve || value > 12) {
        setField(value, c.minute);
    } else if (value > 0) {
        // The half of the day stays as it was.
        setField(value % 12 + (c.hour >= 12 ? 12 : 0), c.minute);
    }
    // The field is also full when no second digit could fit. In the hour 3 is full, as 30 > 23,
    // while 2 waits for a possible 20 to 23; in the minute 6 is full and 5 waits.
    bool fieldFull = m_typed.size() == 2 || value * 10 > limit;
    if (fieldFull && m_field == Field::Hour) {
        // Set without selectField's check, because the minute is in every list that fields()
        // returns.
        m_field = Field::Minute;
        m_typed.clear();
        setNeedsDisplay(true);
    } else if (fieldFull) {
        m_typed.clear();
    }
    userChanged(before);
}

bool DatePicker::typeDayPeriod(const std::string& typed)
{
    if (!m_formatter.usesDayPeriod())
        return false;
    std::string letter = firstCharacter(typed);
    std::string am = firstCharacter(m_formatter.amSymbol());
    std::string pm = firstCharacter(m_formatter.pmSymbol());
    // When both symbols begin with the same character it cannot tell the halves apart, and only
    // "a" and "p" are taken.
    bool morning = letter == "a" || (letter == am && am != pm);
    bool afternoon = letter == "p" || (letter == pm && am != pm);
    if (!morning && !afternoon)
        return false;
    m_typed.clear();
    Date before = m_date;
    auto c = Calendar::current().components(m_date);
    // The remainder is the hour within its half: 15 with "a" gives 3, and 3 with "p" gives 15.
    setField(c.hour % 12 + (afternoon ? 12 : 0), c.minute);
    userChanged(before);
    return true;
}

void DatePicker::mouseDown(const Event& event)
{
    if (!isEnabled())
        return;
    if (auto w = window())
        w->makeFirstResponder(std::static_pointer_cast<Responder>(shared_from_this()));
    Point point = convertPointFromView(event.locationInWindow(), nullptr);
    if (point.x >= bounds().width() - StepperWidth) {
        // The upper half steps up and the lower half down, matching the chevrons in drawRect.
        stepSelectedField(point.y >= bounds().height() / 2 ? 1 : -1);
        return;
    }
    // The field nearest the click.
    auto parts = m_formatter.partsFromDate(m_date);
    std::optional<Field> nearest;
    double best = 0;
    for (Field field : fields()) {
        auto range = rangeOf(parts, field);
        double x0 = textX(parts, range.start), x1 = textX(parts, range.end);
        // Zero inside the field, otherwise the gap to its nearer edge. The strict comparison below
        // leaves a tie with the field that stands first.
        double distance = point.x < x0 ? x0 - point.x : point.x > x1 ? point.x - x1 : 0;
        if (!nearest || distance < best) {
            nearest = field;
            best = distance;
        }
    }
    if (nearest)
        selectField(*nearest);
}

void DatePicker::keyDown(const Event& event)
{
    if (!isEnabled())
        return Control::keyDown(event);
    bool shift = event.modifierFlags() & EventModifierFlagShift;
    switch (event.keyCode()) {
    case KeyCodeUpArrow:
        return stepSelectedField(1);
    case KeyCodeDownArrow:
        return stepSelectedField(-1);
    // Left and Right are used up here even when there is no field to move to, unlike Tab.
    case KeyCodeLeftArrow:
        moveSelection(-1);
        return;
    case KeyCodeRightArrow:
        moveSelection(1);
        return;
    case KeyCodeTab:
        // Past the last field (or before the first) Tab goes on to the next key view.
        if (!(event.modifierFlags() & (EventModifierFlagControl | EventModifierFlagOption | EventModifierFlagCommand)) && moveSelection(shift ? -1 : 1))
            return;
        break;
    default: {
        const std::string& typed = event.characters();
        if (typed.size() == 1 && std::isdigit(static_cast<unsigned char>(typed[0])))
            return typeDigit(typed[0] - '0');
        if (!typed.empty() && typeDayPeriod(typed))
            return;
        break;
    }
    }
    // Reached by a Tab that has no field left or comes with Control, Option or Command, and by
    // characters that are neither a digit nor a day period letter.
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

    auto parts = m_formatter.partsFromDate(m_date);
    auto w = window();
    bool editing = enabled && w && w->firstResponder().get() == this;
    Size lineSize = font().sizeOfText(parts.text);
    double y = (field.height() - lineSize.height) / 2;
    if (editing) {
        auto range = rangeOf(parts, m_field);
        double x0 = textX(parts, range.start);
        double x1 = textX(parts, range.end);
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
