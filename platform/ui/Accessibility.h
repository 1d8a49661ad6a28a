#pragma once

namespace ns {

// The names assistive software uses for what it can do with an element and what it reads of it.
inline constexpr const char* AccessibilityPressAction = "AXPress";
inline constexpr const char* AccessibilityTitleAttribute = "AXTitle";
inline constexpr const char* AccessibilityRoleAttribute = "AXRole";
inline constexpr const char* AccessibilityValueAttribute = "AXValue";
inline constexpr const char* AccessibilityRoleSwitch = "AXSwitch";
inline constexpr const char* AccessibilityRoleRadioButton = "AXRadioButton";

}
