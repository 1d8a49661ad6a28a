/*
 * Pins the text sizes of a headless run and checks that an installed metrics provider replaces
 * them until it is removed. The provider is shared state, so the second test must uninstall its
 * own before it ends.
 */
#include <platform/graphics/Font.h>
#include <platform/graphics/FontMetricsProvider.h>

#include <gtest/gtest.h>

using namespace ns;

namespace {

TEST(Font, HeadlessMetricsAreDeterministicAndCountCharactersNotBytes)
{
    auto font = Font::systemFontOfSize(10);
    EXPECT_EQ(font.sizeOfText("Tint"), (Size { 24, 10 }));
    // "Grün" is five bytes, four characters.
    EXPECT_EQ(font.sizeOfText("Grün").width, 24);
    // Bold characters are 6.5 wide at size 10, regular ones 6.
    EXPECT_EQ(Font::boldSystemFontOfSize(10).sizeOfText("ab").width, 13);
    EXPECT_EQ(font.ascender(), 8);
    EXPECT_EQ(font.descender(), 2);
}

TEST(Font, AnInstalledProviderMeasuresUntilRemoved)
{
    struct Fixed final : FontMetricsProvider {
        FontMetrics metricsOf(const Font&) const override { return { 9, 3, 1 }; }
        double widthOf(const std::string& text, const Font&) const override { return double(text.size()) * 100; }
    };
    FontMetricsProvider::install(std::make_shared<const Fixed>());
    auto font = Font::systemFontOfSize(10);
    // Two bytes at 100 each; the height is 9 + 3 + 1.
    EXPECT_EQ(font.sizeOfText("ab"), (Size { 200, 13 }));
    FontMetricsProvider::install(nullptr);
    EXPECT_EQ(font.sizeOfText("ab"), (Size { 12, 10 }));
}

}
