/*
 * Translates an X key press into the key codes of the platform's own interface. The symbol, which
 * depends on the user's layout, is tried first; the physical position is the fallback for symbols
 * the tables lack. The tables are constant and nothing is kept between calls, so a result depends
 * on the two arguments alone.
 */
#include <platform/qt/KeyMapping.h>
#include <platform/ui/KeyCode.h>

#include <array>
#include <utility>

namespace ns::qt {

namespace {

// Key symbols of the keys that name themselves.
constexpr std::pair<std::uint32_t, unsigned short> kSymbols[] = {
    { 0xff09, KeyCodeTab }, // Tab
    { 0xfe20, KeyCodeTab }, // ISO_Left_Tab: Shift+Tab
    { 0xff0d, KeyCodeReturn },
    { 0xff8d, KeyCodeKeypadEnter },
    { 0xff1b, KeyCodeEscape },
    { 0x0020, KeyCodeSpace },
    { 0xff80, KeyCodeSpace }, // KP_Space
    { 0xff08, KeyCodeDelete }, // BackSpace
    { 0xffff, KeyCodeForwardDelete }, // Delete
    { 0xff9f, KeyCodeForwardDelete }, // KP_Delete
    { 0xff50, KeyCodeHome },
    { 0xff95, KeyCodeHome },
    { 0xff57, KeyCodeEnd },
    { 0xff9c, KeyCodeEnd },
    { 0xff55, KeyCodePageUp },
    { 0xff9a, KeyCodePageUp },
    { 0xff56, KeyCodePageDown },
    { 0xff9b, KeyCodePageDown },
    { 0xff51, KeyCodeLeftArrow },
    { 0xff96, KeyCodeLeftArrow },
    { 0xff52, KeyCodeUpArrow },
    { 0xff97, KeyCodeUpArrow },
    { 0xff53, KeyCodeRightArrow },
    { 0xff98, KeyCodeRightArrow },
    { 0xff54, KeyCodeDownArrow },
    { 0xff99, KeyCodeDownArrow },
    { 0xffbe, KeyCodeF1 },
    { 0xffbf, KeyCodeF2 },
    { 0xffc0, KeyCodeF3 },
    { 0xffc1, KeyCodeF4 },
    { 0xffc2, KeyCodeF5 },
    { 0xffc3, KeyCodeF6 },
    { 0xffc4, KeyCodeF7 },
    { 0xffc5, KeyCodeF8 },
    { 0xffc6, KeyCodeF9 },
    { 0xffc7, KeyCodeF10 },
    { 0xffc8, KeyCodeF11 },
    { 0xffc9, KeyCodeF12 },
    { 0xffb0, KeyCodeKeypad0 },
    { 0xffb1, KeyCodeKeypad1 },
    { 0xffb2, KeyCodeKeypad2 },
    { 0xffb3, KeyCodeKeypad3 },
    { 0xffb4, KeyCodeKeypad4 },
    { 0xffb5, KeyCodeKeypad5 },
    { 0xffb6, KeyCodeKeypad6 },
    { 0xffb7, KeyCodeKeypad7 },
    { 0xffb8, KeyCodeKeypad8 },
    { 0xffb9, KeyCodeKeypad9 },
    { 0xffae, KeyCodeKeypadDecimal },
    { 0xffaa, KeyCodeKeypadMultiply },
    { 0xffab, KeyCodeKeypadPlus },
    { 0xffad, KeyCodeKeypadMinus },
    { 0xffaf, KeyCodeKeypadDivide },
    { '-', KeyCodeMinus },
    { '=', KeyCodeEqual },
    { '[', KeyCodeLeftBracket },
    { ']', KeyCodeRightBracket },
    { ';', KeyCodeSemicolon },
    { '\'', KeyCodeQuote },
    { '`', KeyCodeGrave },
    { '\\', KeyCodeBackslash },
    { ',', KeyCodeComma },
    { '.', KeyCodePeriod },
    { '/', KeyCodeSlash },
};

// The US layout's letters and digits, a to z and 0 to 9.
constexpr std::array<unsigned short, 26> kLetters = {
    KeyCodeA, KeyCodeB, KeyCodeC, KeyCodeD, KeyCodeE, KeyCodeF, KeyCodeG, KeyCodeH, KeyCodeI, KeyCodeJ, KeyCodeK, KeyCodeL, KeyCodeM,
    KeyCodeN, KeyCodeO, KeyCodeP, KeyCodeQ, KeyCodeR, KeyCodeS, KeyCodeT, KeyCodeU, KeyCodeV, KeyCodeW, KeyCodeX, KeyCodeY, KeyCodeZ,
};
// Indexed by the digit's value, so 0 comes first here although it is last in the keyboard's row.
constexpr std::array<unsigned short, 10> kDigits = {
    KeyCode0, KeyCode1, KeyCode2, KeyCode3, KeyCode4, KeyCode5, KeyCode6, KeyCode7, KeyCode8, KeyCode9,
};

// The X key codes (evdev's plus 8) of the main block, row by row, as the US layout labels them.
constexpr std::pair<std::uint32_t, unsigned short> kPositions[] = {
    { 49, KeyCodeGrave }, { 10, KeyCode1 }, { 11, KeyCode2 }, { 12, KeyCode3 }, { 13, KeyCode4 }, { 14, KeyCode5 },
    { 15, KeyCode6 }, { 16, KeyCode7 }, { 17, KeyCode8 }, { 18, KeyCode9 }, { 19, KeyCode0 }, { 20, KeyCodeMinus },
    { 21, KeyCodeEqual }, { 24, KeyCodeQ }, { 25, KeyCodeW }, { 26, KeyCodeE }, { 27, KeyCodeR }, { 28, KeyCodeT },
    { 29, KeyCodeY }, { 30, KeyCodeU }, { 31, KeyCodeI }, { 32, KeyCodeO }, { 33, KeyCodeP }, { 34, KeyCodeLeftBracket },
    { 35, KeyCodeRightBracket }, { 51, KeyCodeBackslash }, { 38, KeyCodeA }, { 39, KeyCodeS }, { 40, KeyCodeD },
    { 41, KeyCodeF }, { 42, KeyCodeG }, { 43, KeyCodeH }, { 44, KeyCodeJ }, { 45, KeyCodeK }, { 46, KeyCodeL },
    { 47, KeyCodeSemicolon }, { 48, KeyCodeQuote }, { 52, KeyCodeZ }, { 53, KeyCodeX }, { 54, KeyCodeC },
    { 55, KeyCodeV }, { 56, KeyCodeB }, { 57, KeyCodeN }, { 58, KeyCodeM }, { 59, KeyCodeComma }, { 60, KeyCodePeriod },
    { 61, KeyCodeSlash },
};

}

// Symbol before position, so that a letter follows the user's layout: on a German keyboard key 29
// yields 'z' and gives KeyCodeZ, though its position is listed as KeyCodeY. Trying positions first
// would turn it into Y.
unsigned short nsKeyCode(std::uint32_t keySymbol, std::uint32_t xKeyCode)
{
    if (keySymbol >= 'a' && keySymbol <= 'z')
        return kLetters[keySymbol - 'a'];
    // Shift or Caps Lock changes the symbol, not the key: 'Q' has index 16, as 'q' has, and both
    // give KeyCodeQ.
    if (keySymbol >= 'A' && keySymbol <= 'Z')
        return kLetters[keySymbol - 'A'];
    if (keySymbol >= '0' && keySymbol <= '9')
        return kDigits[keySymbol - '0'];
    // Several symbols may share a code, but no symbol is listed twice, so the order of the rows
    // does not matter. Keypad digits have symbols of their own: 0xffb5 gives KeyCodeKeypad5, while
    // '5' was already answered above.
    for (auto [symbol, code] : kSymbols) {
        if (symbol == keySymbol)
            return code;
    }
    // Reached by shifted signs and by letters outside a to z. Shift+1 on a US layout yields '!',
    // which no table has, and key 10 gives KeyCode1; a Cyrillic letter on key 38 gives KeyCodeA.
    for (auto [position, code] : kPositions) {
        if (position == xKeyCode)
            return code;
    }
    // Neither table knows the key, as with the left Shift key itself: symbol 0xffe1, key code 50.
    return KeyCodeUnknown;
}

}
