#pragma once

#include <cstdint>

namespace ns::qt {

// The ns key code of a key the X server reports: by its key symbol (what the layout makes of the
// key: letters, digits, punctuation of the US layout, Tab, Return, Escape, Space, the deletes,
// arrows, Home/End, Page Up/Down, F1-F12, the keypad), and for any other symbol (another script's
// letters, a shifted digit) by where the key sits, from its X key code. KeyCodeUnknown for
// neither.
unsigned short nsKeyCode(std::uint32_t keySymbol, std::uint32_t xKeyCode);

}
