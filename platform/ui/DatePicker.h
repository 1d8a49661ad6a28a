#pragma once

#include <platform/foundation/Date.h>
#include <platform/foundation/DateFormatter.h>
#include <platform/ui/Control.h>

#include <string>
#include <vector>

namespace ns {

// A time of day, hour and minute (and, where the locale's short time style counts twelve hours,
// the day period: AM or PM), shown in that style with a stepper beside it. One field is selected:
// a click on it selects it; Left and Right move between the fields in the order they stand;
// Tab and Shift+Tab too, and past the last (or the first) field they go on to the window's next
// (or previous) key view. Up and Down and the stepper step the selected field, wrapping within its
// range without touching the other fields or the day (the day period switches halves); digits
// typed replace the hour or the minute ("21" in the hour of a twelve-hour picker is 9 PM), and
// "a" or "p" (or the first letter of the locale's names for them) choose the day period. Every
// change the user makes sends the action.
class DatePicker : public Control {
    NS_MAKEABLE_OBJECT(DatePicker, Control)
public:
    enum class Field {
        Hour,
        Minute,
        DayPeriod,
    };

    DatePicker() = default;
    explicit DatePicker(Rect frame) : Control(frame) { }

    Date dateValue() const { return m_date; }
    // Sends no action.
    void setDateValue(Date date);
    Field selectedField() const { return m_field; }
    // A field the picker does not show (the day period of a 24-hour style) is not selected.
    void selectField(Field field);
    // The fields shown, in the order they stand.
    std::vector<Field> fields() const;
    // What the picker shows: the time in the locale's short time style.
    std::string text() const;

    // Steps the selected field, as the arrow keys and the stepper do, and sends the action.
    void stepSelectedField(int delta);

    static constexpr double StepperWidth = 13;

    void mouseDown(const Event&) override;
    void keyDown(const Event&) override;
    // Entered by Tab the first field is selected, by Shift+Tab the last.
    void keyViewLoopDidSelect(bool forward) override;
    void drawRect(Rect dirtyRect) override;

private:
    DateFormatter::Range rangeOf(const DateFormatter::Parts&, Field) const;
    double textX(const DateFormatter::Parts&, std::size_t byte) const;
    // Moves the selection by one field; false at the end the step leads out of.
    bool moveSelection(int direction);
    void setField(int hour, int minute);
    void typeDigit(int digit);
    // Morning or afternoon from a typed letter; false when the letter names neither.
    bool typeDayPeriod(const std::string& typed);
    void userChanged(Date before);

    Date m_date;
    Field m_field = Field::Hour;
    std::string m_typed;
    DateFormatter m_formatter;
};

}
