#include <platform/qt/KeyMapping.h>
#include <platform/ui/KeyCode.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using ns::qt::nsKeyCode;

struct Case {
    const char* name;
    std::uint32_t symbol;
    std::uint32_t xKeyCode;
    unsigned short expected;
};

TEST(KeyMapping, KeySymbolsGiveThePlatformsKeyCodes)
{
    // X key codes of a pc105 keyboard with the US layout, beside the symbols it gives.
    const Case cases[] = {
        { "a", 'a', 38, ns::KeyCodeA },
        { "shift a", 'A', 38, ns::KeyCodeA },
        { "z", 'z', 52, ns::KeyCodeZ },
        { "w", 'w', 25, ns::KeyCodeW },
        { "0", '0', 19, ns::KeyCode0 },
        { "5", '5', 14, ns::KeyCode5 },
        { "9", '9', 18, ns::KeyCode9 },
        { "tab", 0xff09, 23, ns::KeyCodeTab },
        { "shift tab", 0xfe20, 23, ns::KeyCodeTab },
        { "return", 0xff0d, 36, ns::KeyCodeReturn },
        { "keypad enter", 0xff8d, 104, ns::KeyCodeKeypadEnter },
        { "escape", 0xff1b, 9, ns::KeyCodeEscape },
        { "space", ' ', 65, ns::KeyCodeSpace },
        { "backspace", 0xff08, 22, ns::KeyCodeDelete },
        { "delete", 0xffff, 119, ns::KeyCodeForwardDelete },
        { "left", 0xff51, 113, ns::KeyCodeLeftArrow },
        { "up", 0xff52, 111, ns::KeyCodeUpArrow },
        { "right", 0xff53, 114, ns::KeyCodeRightArrow },
        { "down", 0xff54, 116, ns::KeyCodeDownArrow },
        { "keypad up (num lock off)", 0xff97, 80, ns::KeyCodeUpArrow },
        { "home", 0xff50, 110, ns::KeyCodeHome },
        { "end", 0xff57, 115, ns::KeyCodeEnd },
        { "page up", 0xff55, 112, ns::KeyCodePageUp },
        { "page down", 0xff56, 117, ns::KeyCodePageDown },
        { "f1", 0xffbe, 67, ns::KeyCodeF1 },
        { "f5", 0xffc2, 71, ns::KeyCodeF5 },
        { "f12", 0xffc9, 96, ns::KeyCodeF12 },
        { "keypad 7", 0xffb7, 79, ns::KeyCodeKeypad7 },
        // The apostrophe sits where X numbers its key 48, which is not Tab.
        { "apostrophe", '\'', 48, ns::KeyCodeQuote },
        { "minus", '-', 20, ns::KeyCodeMinus },
        { "slash", '/', 61, ns::KeyCodeSlash },
        // Symbols with no code of their own fall back to the key's place.
        { "shift 1", '!', 10, ns::KeyCode1 },
        { "cyrillic ef (a's place)", 0x6c6, 38, ns::KeyCodeA },
        // Another layout's letter goes by its symbol: AZERTY's "a" is where US has "q".
        { "azerty a", 'a', 24, ns::KeyCodeA },
        { "nothing known", 0x1008ff11, 122, ns::KeyCodeUnknown },
    };
    for (const auto& c : cases)
        EXPECT_EQ(nsKeyCode(c.symbol, c.xKeyCode), c.expected) << c.name;
}

}
