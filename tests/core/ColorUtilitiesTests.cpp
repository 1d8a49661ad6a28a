/*
 * Holds the colour helpers to exact numbers: the table of seven default colours, the hue helper
 * that takes degrees and percent, the conversion to a Core Graphics colour and back, and the
 * colour for a temperature in kelvin. Each test calls its helper directly and compares components
 * with known values. The conversion test swaps the system profile to reach a second path, and the
 * temperature test also reads what is logged to stderr.
 */
#include "../support/TestSupport.h"

#include <core/ColorUtilities.h>
#include <platform/foundation/System.h>

#include <cmath>

using namespace ns;

namespace {

// Alpha must be 1 here, so translucent colours are compared by their components instead.
void expectRGB(const Color& color, double red, double green, double blue, double tolerance = 1e-12)
{
    EXPECT_NEAR(color.redComponent(), red, tolerance);
    EXPECT_NEAR(color.greenComponent(), green, tolerance);
    EXPECT_NEAR(color.blueComponent(), blue, tolerance);
    EXPECT_DOUBLE_EQ(color.alphaComponent(), 1.0);
}

TEST(ColorUtilities, DefaultColorsAreBuiltOnce)
{
    const double table[7][3] = {
        { 0.9448, 0.2431, 0.2577 },
        { 0.9899, 0.4643, 0.0324 },
        { 0.9255, 0.7294, 0.0667 },
        { 0.1412, 0.6353, 0.3059 },
        { 0.1686, 0.5176, 0.8235 },
        { 1.0, 1.0, 1.0 },
        { 0.2902, 0.2902, 0.2902 },
    };
    const auto& colors = nv_defaultColors();
    ASSERT_EQ(colors.size(), 7u);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(colors[i]->colorSpace(), Color::Space::DeviceRGB);
        EXPECT_EQ(colors[i]->components(), (std::vector { table[i][0], table[i][1], table[i][2], 1.0 }));
    }
    const auto& again = nv_defaultColors();
    // The addresses must match: callers share one array and its colour objects.
    EXPECT_EQ(&again, &colors);
    for (std::size_t i = 0; i < colors.size(); ++i)
        EXPECT_EQ(again[i], colors[i]);
}

TEST(ColorUtilities, EasyHueIsDegreesAndPercent)
{
    // 120 of 360 degrees is a third, and 100 percent becomes 1. Below, 180, 50 and 80 become 0.5,
    // 0.5 and 0.8, while alpha 0.25 is passed on unscaled.
    auto green = nv_colorWithEasyHue(120, 100, 100);
    EXPECT_EQ(green->colorSpace(), Color::Space::CalibratedRGB);
    EXPECT_EQ(green->components(), Color::calibratedHSB(1.0 / 3, 1, 1, 1)->components());
    expectRGB(*green, 0, 1, 0);

    auto muted = nv_colorWithEasyHue(180, 50, 80, 0.25);
    EXPECT_EQ(muted->components(), Color::calibratedHSB(0.5, 0.5, 0.8, 0.25)->components());
}

TEST(ColorUtilities, CoreGraphicsRoundTripOnBothPaths)
{
    auto withoutCGColor = System::Profile::newest();
    // Dropping this operation from the profile makes nv_colorWithCGColorRef take its Core Image
    // path.
    withoutCGColor.classOperations["NSColor"].erase("colorWithCGColor:");

    auto grey = Color::calibratedWhite(0.25, 0.5);
    auto blue = nv_defaultColors()[4];
    EXPECT_EQ(nv_CGColorRef(*blue), (CGColor { Color::Space::DeviceRGB, blue->components() }));

    // Newer systems keep the space.
    EXPECT_EQ(nv_colorWithCGColorRef(std::nullopt), nullptr);
    auto direct = nv_colorWithCGColorRef(nv_CGColorRef(*grey));
    ASSERT_TRUE(direct);
    EXPECT_TRUE(direct->isEqual(*grey));

    // Older ones go through Core Image and come back as RGB.
    System::setProfile(withoutCGColor);
    EXPECT_EQ(nv_colorWithCGColorRef(std::nullopt), nullptr);
    auto viaImage = nv_colorWithCGColorRef(nv_CGColorRef(*grey));
    ASSERT_TRUE(viaImage);
    // White 0.25 at alpha 0.5 comes back as three equal RGB components plus alpha.
    EXPECT_EQ(viaImage->components(), (std::vector { 0.25, 0.25, 0.25, 0.5 }));
    auto blueViaImage = nv_colorWithCGColorRef(nv_CGColorRef(*blue));
    ASSERT_TRUE(blueViaImage);
    EXPECT_TRUE(blueViaImage->isEqual(*blue));
}

TEST(ColorUtilities, KelvinTable)
{
    struct Case {
        double kelvin;
        double red, green, blue;
        bool warns;
    };
    // 1000 and 40000 themselves do not warn, while 999.99 and 40000.01 do. A warning does not pull
    // the input into range: 500 gives green 0, not the 0.26635 of 1000. NaN gives black and no
    // warning.
    const Case cases[] = {
        { 1000, 1.0, 67.92041905680745 / 255, 0, false },
        { 6500, 1.0, 0.99651, 0.98056, false },
        { 6600, 1.0, 1.0, 1.0, false },
        { 10000, 0.79100, 0.85518, 1.0, false },
        { 40000, 0.59480, 0.72757, 1.0, false },
        { 500, 1.0, 0, 0, true },
        { 999.99, 1.0, 0.26635, 0, true },
        { 40000.01, 0.59480, 0.72757, 1.0, true },
        { NAN, 0, 0, 0, false },
    };
    const std::string warning = "Warning: temperature should range between 1000 and 40000";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kelvin);
        testing::internal::CaptureStderr();
        auto color = colorWithKelvin(c.kelvin);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(color->colorSpace(), Color::Space::CalibratedRGB);
        // The tolerance is half a unit in the fifth decimal, the precision of the rounded table
        // entries.
        expectRGB(*color, c.red, c.green, c.blue, 5e-6);
        if (c.warns) {
            EXPECT_NE(log.find(warning), std::string::npos) << log;
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        } else {
            EXPECT_EQ(log, "");
        }
    }
}

}
