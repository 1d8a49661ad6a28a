#pragma once

#include <platform/foundation/Date.h>
#include <platform/foundation/DateFormatter.h>
#include <platform/ui/Control.h>

#include <string>

namespace ns {

// A time of day, hour and minute, shown in the locale's short time style with a stepper beside
// it. One of the two fields is selected (a click on it selects it; the left and right arrows and
// tab move between them); the up and down arrows and the stepper step it, wrapping within its
// range without touching the other field or the day, and digits typed replace it. Every change
// the user makes sends the action.
class DatePicker : public Control {
    NS_MAKEABLE_OBJECT(DatePicker, Control)
public:
    enum class Field {
        Hour,
        Minute,
    };

    DatePicker() = default;
    explicit DatePicker(Rect frame) : Control(frame) { }

    Date dateValue() const { return m_date; }
    // Sends no action.
    void setDateValue(Date date);
    Field selectedField() const { return m_field; }
    void selectField(Field field);
    // What the picker shows: the time in the locale's short time style.
    std::string text() const;

    // Steps the selected field, as the arrow keys and the stepper do, and sends the action.
    void stepSelectedField(int delta);

    static constexpr double StepperWidth = 13;

    void mouseDown(const Event&) override;
    void keyDown(const Event&) override;
    void drawRect(Rect dirtyRect) override;

private:
    struct Layout {
        std::string text;
        // Byte ranges of the hour and minute digits in `text`.
        std::size_t hourStart = 0, hourEnd = 0, minuteStart = 0, minuteEnd = 0;
    };
    Layout layout() const;
    double textX(const Layout&, std::size_t byte) const;
    bool usesTwelveHours() const;
    void setField(int hour, int minute);
    void typeDigit(int digit);
    void userChanged(Date before);

    Date m_date;
    Field m_field = Field::Hour;
    std::string m_typed;
    DateFormatter m_formatter;
};

}
