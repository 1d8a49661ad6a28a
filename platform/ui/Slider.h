#pragma once

#include <platform/ui/Control.h>

namespace ns {

// A horizontal slider over a range of doubles. A press on the track moves the knob there and a
// drag carries it; the arrow keys step it by a twentieth of the range, Page Up and Page Down by a
// fifth, Home and End take it to its ends (each change by a key sends the action). A continuous slider sends
// its action at each change while it is dragged; any other sends it when the mouse goes up. A
// change of the value redraws the slider only when the value really changes.
class Slider : public Control {
    NS_MAKEABLE_OBJECT(Slider, Control)
public:
    Slider() = default;
    explicit Slider(Rect frame) : Control(frame) { }

    double minValue() const { return m_minValue; }
    double maxValue() const { return m_maxValue; }
    // A range whose ends are swapped or not finite is ignored; the value is clamped into it.
    void setRange(double minValue, double maxValue);
    double doubleValue() const { return m_value; }
    // Clamped into the range; NaN is ignored. Sends no action.
    void setDoubleValue(double value);
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool flag) { m_continuous = flag; }

    static constexpr double KnobDiameter = 16;
    // The knob's centre for the current value, in the slider's coordinates.
    Point knobCentre() const;
    // The value the knob would take with its centre at `x`.
    double valueAtX(double x) const;

    void mouseDown(const Event&) override;
    void mouseDragged(const Event&) override;
    void mouseUp(const Event&) override;
    void keyDown(const Event&) override;
    void drawRect(Rect dirtyRect) override;
    bool setInterfaceProperty(const std::string& name, const std::string& text) override;

private:
    bool trackTo(const Event&);
    // A change the user makes: the action goes when the value changed.
    void userSetValue(double value);

    double m_minValue = 0;
    double m_maxValue = 1;
    double m_value = 0;
    bool m_continuous = false;
    bool m_tracking = false;
    bool m_changedWhileTracking = false;
};

}
