#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {

class View;

// What assistive technology reads of a view that is an element of its own: its role, its name
// (its title, else the text of the label beside it, else the title override), its value and its
// state.
enum class AccessibilityRole {
    Button,
    CheckBox,
    RadioButton,
    Switch,
    Slider,
    PopUpButton,
    TimeField,
    ColorWell,
    Label,
    List,
};

struct AccessibilityElement {
    AccessibilityRole role = AccessibilityRole::Button;
    std::string name;
    // A label's text, a time field's time, a pop-up button's chosen item.
    std::string value;
    // A slider's.
    double minValue = 0, maxValue = 0, currentValue = 0;
    bool checkable = false;
    bool checked = false;
    bool enabled = true;
    bool focusable = false;
    bool focused = false;
};

// None for a view that is no element (a plain view or box is looked through).
std::optional<AccessibilityElement> accessibilityElementOf(const View&);
// The elements right under `view`: its nearest descendants that are elements and are shown,
// in the order of the subviews.
std::vector<std::shared_ptr<View>> accessibilityChildrenOf(const View&);

}
