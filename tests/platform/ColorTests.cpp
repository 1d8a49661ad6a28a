/*
 * Checks the byte form in which colors are archived, the conversion to and from hue, saturation
 * and brightness, and the exchange with CGColor and CIColor values. The archive tests belong
 * together: one shows that nothing is lost, one pins the exact bytes, and one shows that damaged
 * input gives no color. A change to the format has to be followed through all three, since the
 * byte positions are written out in them.
 */
#include "../support/TestSupport.h"

#include <platform/graphics/Color.h>

#include <bit>
#include <cmath>
#include <limits>

using namespace ns;

namespace {

// Compares exactly, with no tolerance. Since -0.0 equals 0.0 here, a test that cares about the
// sign of zero has to check it separately.
void expectSameColor(const Color& actual, const Color& expected)
{
    EXPECT_EQ(actual.colorSpace(), expected.colorSpace());
    EXPECT_EQ(actual.components(), expected.components());
}

TEST(Color, ArchiveRoundTripsEverySpaceBitForBit)
{
    // The values are picked to show loss: 0.1686 would change if it passed through a float, and
    // 1e-300 would become 0.
    const ColorRef colors[] = {
        Color::deviceRGB(0.1686, 0.5176, 0.8235, 1.0),
        Color::calibratedRGB(0.20000000298023224, -0.0, 1e-300, 0.5),
        Color::calibratedWhite(0.2902, 0.75),
        Color::calibratedHSB(0.7, 0.3, 0.9, 1.0),
    };
    for (const auto& color : colors) {
        SCOPED_TRACE(color->description());
        auto back = unarchiveColor(archiveColor(*color));
        // Stops the test here, as the next lines dereference the result.
        ASSERT_TRUE(back);
        expectSameColor(*back, *color);
        // Index 1 is where the second color holds -0.0. It exists for the grey too, whose two
        // components are white and alpha.
        EXPECT_EQ(std::signbit(back->components()[1]), std::signbit(color->components()[1]));
    }
}

TEST(Color, ArchiveLayoutIsStable)
{
    // Stored in users' settings files: a change here must come with a new version.
    Data expected = { 'D', 'W', 'C', 'o', 1, 3, 2,
        0, 0, 0, 0, 0, 0, 0xE0, 0x3F,   // 0.5
        0, 0, 0, 0, 0, 0, 0xF0, 0x3F }; // 1.0
    // Four bytes of magic, then version, space and component count, then eight bytes for each
    // component, lowest byte first. 0.5 has the bits 0x3FE0000000000000, so its bytes end in E0
    // 3F. A grey takes 7 + 2 * 8 = 23 bytes.
    EXPECT_EQ(archiveColor(*Color::calibratedWhite(0.5, 1.0)), expected);
}

TEST(Color, DamagedArchivesGiveNoColor)
{
    const Data good = archiveColor(*Color::deviceRGB(0.1, 0.2, 0.3, 1.0));
    auto withByte = [&](std::size_t index, std::uint8_t value) {
        Data d = good;
        d[index] = value;
        return d;
    };
    // Overwrites one component in place, lowest byte first whatever the machine's own byte order.
    // Index 1 starts at byte 7 + 8 = 15.
    auto withComponent = [&](std::size_t index, double value) {
        Data d = good;
        auto bits = std::bit_cast<std::uint64_t>(value);
        for (int i = 0; i < 8; ++i)
            d[7 + 8 * index + i] = static_cast<std::uint8_t>(bits >> (8 * i));
        return d;
    };
    Data trailing = good;
    trailing.push_back(0);
    // The count says 4 and the data is padded to the matching 39 bytes, so the length is right and
    // only the mismatch between space and count is left to reject.
    Data whiteWithRGBCount = archiveColor(*Color::calibratedWhite(0.5, 1.0));
    whiteWithRGBCount[6] = 4;
    whiteWithRGBCount.resize(7 + 4 * 8, 0);

    // The numbers lie just outside what is accepted: version 1 is the only one, and the spaces run
    // from 1 to 3. The length must match exactly and every component must be finite.
    const std::pair<const char*, Data> cases[] = {
        { "empty", {} },
        { "wrong magic", withByte(0, 'X') },
        { "version 0", withByte(4, 0) },
        { "version 2", withByte(4, 2) },
        { "space 0", withByte(5, 0) },
        { "space 4", withByte(5, 4) },
        { "space 255", withByte(5, 255) },
        { "count 2 for RGB", withByte(6, 2) },
        { "count 255", withByte(6, 255) },
        { "count 4 for white", whiteWithRGBCount },
        { "trailing byte", trailing },
        { "NaN", withComponent(1, std::numeric_limits<double>::quiet_NaN()) },
        { "infinity", withComponent(0, std::numeric_limits<double>::infinity()) },
        { "negative infinity", withComponent(3, -std::numeric_limits<double>::infinity()) },
        { "a settings file's text", Data { '<', '?', 'x', 'm', 'l', ' ', 'v', 'e', 'r' } },
    };
    for (const auto& [name, data] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(unarchiveColor(data), nullptr);
    }
    // Cuts the valid 39 bytes at every shorter length, 0 to 38, so the header and each component
    // are also cut in the middle.
    for (std::size_t length = 0; length < good.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_EQ(unarchiveColor(Data(good.begin(), good.begin() + length)), nullptr);
    }
}

TEST(Color, HueSaturationBrightnessRoundTrip)
{
    struct Case {
        double h, s, b;
        double red, green, blue;
    };
    // The largest component is the brightness and the smallest is brightness times (1 -
    // saturation). For 0.5, 0.5, 0.8 that is 0.8 and 0.4, and hue 0.5 is cyan, so red gets 0.4 and
    // green and blue get 0.8.
    const Case cases[] = {
        { 0, 1, 1, 1, 0, 0 },
        { 1.0 / 3, 1, 1, 0, 1, 0 },
        { 2.0 / 3, 1, 1, 0, 0, 1 },
        { 0.5, 0.5, 0.8, 0.4, 0.8, 0.8 },
        { 0.9, 0.25, 0.6, 0.6, 0.45, 0.54 },
        { 0.1, 0, 0.3, 0.3, 0.3, 0.3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " " << c.s << " " << c.b);
        auto color = Color::calibratedHSB(c.h, c.s, c.b, 0.4);
        // The color is kept as RGB, so hue, saturation and brightness are worked out again when
        // asked for; hence the small tolerance.
        EXPECT_EQ(color->colorSpace(), Color::Space::CalibratedRGB);
        EXPECT_NEAR(color->redComponent(), c.red, 1e-12);
        EXPECT_NEAR(color->greenComponent(), c.green, 1e-12);
        EXPECT_NEAR(color->blueComponent(), c.blue, 1e-12);
        EXPECT_DOUBLE_EQ(color->alphaComponent(), 0.4);
        // A color without saturation is grey and has no hue, so the 0.1 put in cannot be got back.
        if (c.s > 0) {
            EXPECT_NEAR(color->hueComponent(), c.h, 1e-12);
        }
        EXPECT_NEAR(color->saturationComponent(), c.s, 1e-12);
        EXPECT_NEAR(color->brightnessComponent(), c.b, 1e-12);
    }
    // Hue goes round.
    expectSameColor(*Color::calibratedHSB(1.0, 1, 1, 1), *Color::calibratedHSB(0.0, 1, 1, 1));
    // A quarter turn back from 0 is 0.75. Both numbers are exact in binary, so the exact
    // comparison holds.
    expectSameColor(*Color::calibratedHSB(-0.25, 1, 1, 1), *Color::calibratedHSB(0.75, 1, 1, 1));
}

TEST(Color, ComponentsOfAGrey)
{
    auto grey = Color::calibratedWhite(0.25, 0.5);
    EXPECT_EQ(grey->numberOfComponents(), 2u);
    // A grey answers for red, blue and brightness with its white value, though it stores only
    // white and alpha.
    EXPECT_DOUBLE_EQ(grey->whiteComponent(), 0.25);
    EXPECT_DOUBLE_EQ(grey->redComponent(), 0.25);
    EXPECT_DOUBLE_EQ(grey->blueComponent(), 0.25);
    EXPECT_DOUBLE_EQ(grey->brightnessComponent(), 0.25);
    EXPECT_DOUBLE_EQ(grey->saturationComponent(), 0);
    EXPECT_DOUBLE_EQ(grey->alphaComponent(), 0.5);
}

TEST(Color, WithAlphaComponentMakesANewColor)
{
    auto blue = Color::deviceRGB(0.1686, 0.5176, 0.8235, 1.0);
    auto faded = blue->colorWithAlphaComponent(0.2);
    // Compares the references: the result is another object, and the original keeps its alpha, as
    // checked below.
    EXPECT_NE(faded, blue);
    expectSameColor(*faded, *Color::deviceRGB(0.1686, 0.5176, 0.8235, 0.2));
    EXPECT_DOUBLE_EQ(blue->alphaComponent(), 1.0);
    expectSameColor(*Color::calibratedWhite(1, 1)->colorWithAlphaComponent(0), *Color::calibratedWhite(1, 0));
}

TEST(Color, CoreGraphicsAndCoreImageColors)
{
    for (const auto& color : { Color::deviceRGB(0.1, 0.2, 0.3, 0.4), Color::calibratedWhite(0.6, 0.7) }) {
        SCOPED_TRACE(color->description());
        auto back = colorWithCGColor(cgColorOf(*color));
        ASSERT_TRUE(back);
        expectSameColor(*back, *color);
    }
    // Too few components for the space give no color instead of one with gaps.
    EXPECT_EQ(colorWithCGColor({ Color::Space::DeviceRGB, { 0.1, 0.2 } }), nullptr);
    EXPECT_EQ(colorWithCGColor({ Color::Space::CalibratedWhite, {} }), nullptr);

    // A CIColor has no grey form, so the white value fills red, green and blue.
    EXPECT_EQ(CIColor::colorWithCGColor({ Color::Space::CalibratedWhite, { 0.6, 0.7 } }), (CIColor { 0.6, 0.6, 0.6, 0.7 }));
    EXPECT_EQ(CIColor::colorWithCGColor({ Color::Space::CalibratedRGB, { 0.6 } }), std::nullopt);
    // A CIColor names no space; the color made from it is device RGB.
    expectSameColor(*colorWithCIColor({ 0.1, 0.2, 0.3, 0.4 }), *Color::deviceRGB(0.1, 0.2, 0.3, 0.4));
}

}
