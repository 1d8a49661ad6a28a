/*
 * Checks that wrappedLines breaks text into lines that fit a given width, using a table of texts
 * and the lines expected of them.
 */
#include "../support/TestSupport.h"

#include <platform/ui/TextWrapping.h>

using namespace ns;

namespace {

// Headless metrics: a 10-point character is 6 points wide, so 60 points hold ten.
TEST(TextWrapping, LinesBreakAtSpacesAndInsideWordsOnlyWhenTheyAreTooLong)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // "a verylongwordhere b" shows both rules: the 16-letter word moves to a new line and is cut
    // after ten, and its last six letters share a line with "b". The accented row is eleven
    // characters in 22 bytes, so the width counts characters, not bytes.
    const Case cases[] = {
        { "short", { "short" } },
        { "", { "" } },
        { "the quick brown fox", { "the quick", "brown fox" } },
        { "abcdefghijklmnopqrstuvwxy", { "abcdefghij", "klmnopqrst", "uvwxy" } },
        { "a verylongwordhere b", { "a", "verylongwo", "rdhere b" } },
        { "one\n\ntwo", { "one", "", "two" } },
        { "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", { "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", "\u00e9" } },
    };
    for (const auto& test : cases)
        EXPECT_EQ(wrappedLines(test.text, Font::systemFontOfSize(10), 60), test.lines) << test.text;
    // However narrow, every line holds at least one character.
    EXPECT_EQ(wrappedLines("abc", Font::systemFontOfSize(10), 1), (std::vector<std::string> { "a", "b", "c" }));
}

}
