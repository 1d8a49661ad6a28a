/*
 * Turns views into descriptions for assistive software: one function describes a single view, the
 * other gathers the nearest describable views below a given one. The second relies on the first to
 * tell elements from mere containers, which it looks through. Nothing is cached, so each call
 * reads the views' present state.
 */
#include <platform/ui/Window.h>
#include <platform/ui/Accessibility.h>
#include <platform/ui/AccessibilityElement.h>
#include <platform/ui/Button.h>
#include <platform/ui/ColorWell.h>
#include <platform/ui/DatePicker.h>
#include <platform/ui/MenuItem.h>
#include <platform/ui/PopUpButton.h>
#include <platform/ui/Slider.h>
#include <platform/ui/TableView.h>
#include <platform/ui/TextField.h>

#include <cmath>

namespace ns {

namespace {

// The label beside a control: the nearest text field of the same superview that begins left of
// it and whose line crosses the control's middle.
std::string labelOf(const View& view)
{
    // Both frames are in the superview's coordinates, so they compare directly. For a control at x
    // 100 spanning y 10 to 30, the middle is 20: a label spanning y 12 to 28 at x 10 to 60
    // qualifies, but one ending at x 95 beats it.
    auto superview = view.superview();
    if (!superview)
        return {};
    Rect frame = view.frame();
    double middle = frame.minY() + frame.height() / 2;
    const TextField* best = nullptr;
    for (auto& sibling : superview->subviews()) {
        auto* label = dynamic_cast<const TextField*>(sibling.get());
        Rect f = sibling->frame();
        // The test on the left edge also rules out the view itself when it is a text field.
        if (!label || sibling->isHidden() || f.minX() >= frame.minX() || f.minY() > middle || f.maxY() < middle)
            continue;
        if (!best || f.maxX() > best->frame().maxX())
            best = label;
    }
    return best ? best->stringValue() : std::string();
}

}

// Returns none for a view that is neither a known control nor marked as a switch; the child walk
// then descends into it.
std::optional<AccessibilityElement> accessibilityElementOf(const View& view)
{
    AccessibilityElement element;
    auto* control = dynamic_cast<const Control*>(&view);
    // A view that is not a Control has no enabled state and counts as enabled.
    element.enabled = !control || control->isEnabled();
    element.focusable = view.canBecomeKeyView();
    element.focused = view.isFirstResponder();
    auto role = view.accessibilityAttributeValue(AccessibilityRoleAttribute);
    if (auto* field = dynamic_cast<const TextField*>(&view)) {
        element.role = AccessibilityRole::Label;
        element.name = field->stringValue();
        element.value = field->stringValue();
        // An empty text field has nothing to read out, so it is no element.
        return element.name.empty() ? std::nullopt : std::optional(element);
    }
    if (auto* button = dynamic_cast<const Button*>(&view)) {
        switch (button->buttonType()) {
        case ButtonType::Switch:
            element.role = AccessibilityRole::CheckBox;
            element.checkable = true;
            break;
        case ButtonType::Radio:
            element.role = AccessibilityRole::RadioButton;
            element.checkable = true;
            break;
        // Keeps the element's default role and only adds the checked state.
        case ButtonType::PushOnPushOff:
            element.checkable = true;
            break;
        case ButtonType::MomentaryPushIn:
            break;
        }
        // A button of any type may declare itself a radio button through its role attribute, which
        // overrides the role chosen from its type.
        if (role == AccessibilityRoleRadioButton) {
            element.role = AccessibilityRole::RadioButton;
            element.checkable = true;
        }
        // Only state 1 is checked; any other value reads as unchecked.
        element.checked = button->state() == 1;
        element.name = button->title();
    } else if (role == AccessibilityRoleSwitch) {
        element.role = AccessibilityRole::Switch;
        element.checkable = true;
        element.checked = view.accessibilityAttributeValue(AccessibilityValueAttribute) == "1";
    } else if (auto* slider = dynamic_cast<const Slider*>(&view)) {
        element.role = AccessibilityRole::Slider;
        element.minValue = slider->minValue();
        element.maxValue = slider->maxValue();
        element.currentValue = slider->doubleValue();
        // The position within the range as a whole percentage: 15 between 10 and 30 gives 100 * 5
        // / 20, so "25%". The lower bound on the divisor avoids dividing by zero when minimum and
        // maximum are equal.
        element.value = std::to_string(static_cast<int>(std::lround(100 * (slider->doubleValue() - slider->minValue()) / std::max(1e-9, slider->maxValue() - slider->minValue())))) + "%";
    } else if (auto* popUp = dynamic_cast<const PopUpButton*>(&view)) {
        element.role = AccessibilityRole::PopUpButton;
        element.value = popUp->titleOfSelectedItem();
    } else if (auto* picker = dynamic_cast<const DatePicker*>(&view)) {
        element.role = AccessibilityRole::TimeField;
        element.value = picker->text();
    } else if (dynamic_cast<const ColorWell*>(&view)) {
        element.role = AccessibilityRole::ColorWell;
    } else if (dynamic_cast<const TableView*>(&view)) {
        element.role = AccessibilityRole::List;
    } else {
        return std::nullopt;
    }
    // A button's own title wins, then the label beside the view, then its title attribute; the
    // name stays empty if all three are.
    if (element.name.empty())
        element.name = labelOf(view);
    if (element.name.empty())
        element.name = view.accessibilityAttributeValue(AccessibilityTitleAttribute).value_or("");
    return element;
}

// Walks depth first in subview order and normally stops at the first element on each branch, so
// what lies inside a control is not listed separately.
std::vector<std::shared_ptr<View>> accessibilityChildrenOf(const View& view)
{
    std::vector<std::shared_ptr<View>> children;
    for (auto& subview : view.subviews()) {
        // Skips the whole subtree, so a visible view inside a hidden one is not listed either.
        if (subview->isHidden())
            continue;
        if (accessibilityElementOf(*subview)) {
            children.push_back(subview);
            // NOTE: a list's rows are read through the list (its cell views are its children).
            if (!dynamic_cast<const TableView*>(subview.get()))
                continue;
        }
        // Reached for containers, whose elements move up into this list, and for tables, whose
        // cell elements follow the table itself.
        auto below = accessibilityChildrenOf(*subview);
        children.insert(children.end(), below.begin(), below.end());
    }
    return children;
}

}
