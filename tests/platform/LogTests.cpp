/*
 * Exercises the path from an untrusted string to the log. loggable escapes and shortens values
 * from outside, while format passes program text through whole. The last test takes a bad setting
 * through UserDefaults and reads what reaches standard error.
 */
#include "../support/TestSupport.h"

#include <platform/foundation/Log.h>
#include <platform/foundation/UserDefaults.h>

#include <algorithm>

using namespace ns;

namespace {

TEST(LogTest, ValuesFromOutsideShowTheirControlCharactersEscaped)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        // A terminal's title, a bell and a clear-screen sequence.
        { "\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J" },
        { "two\nlines\r\ttab", "two\\x0alines\\x0d\\x09tab" },
        { std::string("nul\0byte", 8), "nul\\x00byte" },
        { "del\x7f", "del\\x7f" },
        // C1 controls as UTF-8 (U+009B is a CSI of its own), and bytes that are not UTF-8.
        { "\xc2\x9b" "31m", "\\u009b31m" },
        { "\xff\xfe \xc3", "\\xff\\xfe \\xc3" },
        { "\xed\xa0\x80", "\\xed\\xa0\\x80" },
        { "Grüße, 東京 🌆", "Grüße, 東京 🌆" },
    };
    for (const auto& [raw, shown] : cases)
        EXPECT_EQ(loggable(raw), shown) << shown;
}

TEST(LogTest, ALongValueIsCutAtWholeCharactersWithItsLengthGiven)
{
    const std::string megabyte(1024 * 1024, 'a');
    auto shown = loggable(megabyte);
    std::string expected(kLoggedValueLength, 'a');
    expected += "… (cut; 1048576 bytes in all)";
    EXPECT_EQ(shown, expected);

    // The limit counts characters: 400 two-byte letters are cut after kLoggedValueLength of them,
    // which is twice as many bytes.
    std::string accents;
    for (int i = 0; i < 400; ++i)
        accents += "é";
    shown = loggable(accents);
    EXPECT_TRUE(shown.starts_with(accents.substr(0, 2 * kLoggedValueLength) + "…")) << shown;
    EXPECT_EQ(loggable(std::string(kLoggedValueLength, 'b')), std::string(kLoggedValueLength, 'b')) << "not cut at the limit itself";
    // Escapes count as one character each and are never split.
    shown = loggable(std::string(kLoggedValueLength + 10, '\x1b'));
    // The total counts raw bytes, not the four characters of each escape, so 310 also pins
    // kLoggedValueLength at 300.
    EXPECT_TRUE(shown.ends_with("\\x1b… (cut; 310 bytes in all)")) << shown;

    // Text built by the program itself is not cut.
    EXPECT_EQ(format("%@", { megabyte }).size(), megabyte.size());
}

TEST(LogTest, AHostileSettingIsOneShortLineOnStandardError)
{
    dw::test::TempDir dir;
    UserDefaults defaults(dir.path() / "settings.plist");
    // The control characters come first so that they fall inside the part that is kept.
    const std::string hostile = "\x1b]0;owned\x07" + std::string(1024 * 1024, 'x');
    testing::internal::CaptureStderr();
    defaults.reportWrongKind("screenUID", Value(hostile), "an integer");
    std::string line = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line.substr(0, 500);
    EXPECT_LT(line.size(), 600u) << line.substr(0, 500);
    EXPECT_EQ(line.find('\x1b'), std::string::npos);
    EXPECT_EQ(line.find('\x07'), std::string::npos);
    EXPECT_NE(line.find("\\x1b]0;owned\\x07"), std::string::npos) << line;
    EXPECT_NE(line.find("bytes in all"), std::string::npos) << line;
}

}
