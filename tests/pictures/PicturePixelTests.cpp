#include "Pictures.h"

#include "../support/TestSupport.h"

#include <platform/graphics/Font.h>
#include <platform/qt/PainterContext.h>
#include <platform/qt/QtFontMetrics.h>

#include <QGuiApplication>

#include <cstdlib>
#include <memory>

using namespace dw::pictures;

namespace {

class PicturePixels : public ::testing::Test {
protected:
    PicturePixels()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        application = std::make_unique<QGuiApplication>(argc, argv);
        ns::qt::installQtFontMetrics();
    }
    ~PicturePixels() override { ns::FontMetricsProvider::install(nullptr); }

    // The pixel at (x, y) in points, y up from the bottom, in an image at `scale`.
    static QColor at(const QImage& image, double x, double y, double scale)
    {
        double height = image.height() / scale;
        return image.pixelColor(int(x * scale), int((height - y) * scale)).toRgb();
    }

    dw::test::TempDir runtime;
    int argc = 1;
    char name[16] = "pixel-tests";
    char* argv[2] = { name, nullptr };
    std::unique_ptr<QGuiApplication> application;
};

TEST_F(PicturePixels, FillsLinesAndGradientsLandOnTheirPixelsAtBothScales)
{
    auto picture = pictureNamed("graphics-primitives", runtime.path());
    for (double scale : { 1.0, 2.0 }) {
        SCOPED_TRACE(scale);
        QImage image = render(picture, scale);
        ASSERT_EQ(image.size(), QSize(int(260 * scale), int(140 * scale)));
        EXPECT_EQ(at(image, 40, 30, scale).rgb(), qRgb(217, 51, 38));
        EXPECT_EQ(at(image, 5, 5, scale).rgb(), qRgb(255, 255, 255));
        // The line (80, 20, 60, 1): fully black on its pixel rows, white just above and below.
        int top = int((140 - 21) * scale);
        for (int row = top; row < top + int(scale); ++row)
            EXPECT_EQ(image.pixel(int(100 * scale), row), qRgb(0, 0, 0)) << row;
        EXPECT_EQ(image.pixel(int(100 * scale), top - 1), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(int(100 * scale), top + int(scale)), qRgb(255, 255, 255));
        // The gradient at -90 runs from white at the top to black at the bottom.
        EXPECT_GT(at(image, 60, 119, scale).lightness(), 240);
        EXPECT_LT(at(image, 60, 71, scale).lightness(), 15);
        // The shadow falls below and to the right of the green rectangle (190, 80, 40, 30).
        EXPECT_LT(at(image, 231, 79, scale).lightness(), 235);
        EXPECT_EQ(at(image, 186, 112, scale).rgb(), qRgb(255, 255, 255));
    }
}

TEST_F(PicturePixels, TextStaysInsideTheBoxItsFontMeasures)
{
    QImage image = render(pictureNamed("graphics-text", runtime.path()), 2);
    auto font = ns::Font::systemFontOfSize(13);
    auto box = font.sizeOfText("Preferences");
    EXPECT_NEAR(box.width, 76.36, 0.01);
    // The ink between two x positions, in points, y up.
    struct Ink {
        double minX = 1e9, maxX = -1, minY = 1e9, maxY = -1;
    };
    auto inkBetween = [&](double from, double to) {
        Ink ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = int(from * 2); x < int(to * 2); ++x)
                if (image.pixelColor(x, y).lightness() < 160) {
                    ink.minX = std::min(ink.minX, x / 2.0);
                    ink.maxX = std::max(ink.maxX, (x + 1) / 2.0);
                    ink.minY = std::min(ink.minY, 40 - (y + 1) / 2.0);
                    ink.maxY = std::max(ink.maxY, 40 - y / 2.0);
                }
        return ink;
    };
    auto first = inkBetween(0, 95);
    ASSERT_GT(first.maxX, 0) << "no text drawn";
    EXPECT_GE(first.minX, 10);
    EXPECT_LE(first.maxX, 10 + box.width + 0.5);
    EXPECT_GT(first.maxX, 10 + box.width - 3);
    // The baseline sits a descent above the origin; "P" reaches up to about the cap height.
    EXPECT_GE(first.minY, 10 + font.descender() - 0.5);
    EXPECT_LE(first.maxY, 10 + box.height);

    // Flipped: the line box hangs 4 points below the top, and the glyphs stand upright: the
    // descender of "p" is the lowest ink, below the baseline.
    auto flipped = inkBetween(235, 320);
    double lineTop = 40 - 4, baseline = lineTop - font.ascender();
    EXPECT_LE(flipped.maxY, lineTop);
    EXPECT_GT(flipped.maxY, baseline + 7);
    EXPECT_LT(flipped.minY, baseline - 1);
    EXPECT_GE(flipped.minY, lineTop - box.height);
}

TEST_F(PicturePixels, NVViewFillsInsideItsBorderAtTheViewsAlpha)
{
    QImage image = render(pictureNamed("nvview", runtime.path()), 2);
    EXPECT_EQ(at(image, 70, 60, 2).rgb(), qRgb(217, 235, 255));
    // The shadow shows in the corners the rounded shape leaves inside the bounds, and not outside
    // them: the view draws clipped to its bounds.
    EXPECT_LT(at(image, 20.5, 24.5, 2).lightness(), 240);
    EXPECT_EQ(at(image, 19.5, 22, 2).rgb(), qRgb(255, 255, 255));
    // The 2-point border is centred on the outline: its inner half at the left edge.
    EXPECT_EQ(at(image, 20.5, 60, 2).rgb(), qRgb(38, 89, 204));
    // The image's light-blue top-left square at half opacity over orange at half the view's alpha
    // over white: (140, 190, 255) / 2 + (255, 204, 153) / 2.
    QColor faded = at(image, 161, 85, 2);
    EXPECT_NEAR(faded.red(), 198, 3);
    EXPECT_NEAR(faded.green(), 197, 3);
    EXPECT_NEAR(faded.blue(), 204, 3);
}

TEST_F(PicturePixels, TitleBarStripHasItsBottomLineAndTheCornerOfItsProfile)
{
    for (const char* name : { "nvtitlebarview-10.9", "nvtitlebarview-10.10" }) {
        SCOPED_TRACE(name);
        bool rounded = std::string(name).ends_with("10.9");
        for (double scale : { 1.0, 2.0 }) {
            SCOPED_TRACE(scale);
            QImage image = render(pictureNamed(name, runtime.path()), scale);
            // The strip is at (20, 20, 200, 22) on grey 0.55. Its bottom line: grey 0.549 at 0.8
            // over the gradient's end colour.
            for (double x : { 21.0, 120.0, 219.0 }) {
                QColor line = at(image, x, 20.5, scale);
                EXPECT_NEAR(line.red(), 153, 2) << x;
                EXPECT_NEAR(line.green(), 151, 2) << x;
            }
            EXPECT_GT(at(image, 120, 21.5, scale).lightness(), 190);
            // The top of the gradient is white; the top-right corner is cut only before 10.10.
            EXPECT_GT(at(image, 30, 41.5, scale).lightness(), 245);
            EXPECT_EQ(at(image, 219.5, 41.5, scale).lightness() < 160, rounded);
        }
    }
}

TEST_F(PicturePixels, ThePainterKeepsTheClipItCameWithAndAddsItsOwn)
{
    // As a window repaints only its dirty part: the painter arrives clipped to it.
    QImage image(100, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setClipRect(QRect(0, 0, 50, 50));
        ns::qt::PainterContext context(painter, 50);
        context.setFillColor(ns::Color::deviceRGB(1, 0, 0, 1));
        context.fillRect(ns::makeRect(0, 0, 100, 50));
        context.setShadow(ns::Shadow { { 0, 0 }, 2, nullptr });
        context.clipToRect(ns::makeRect(0, 0, 100, 10));
        context.setFillColor(ns::Color::deviceRGB(0, 0, 1, 1));
        context.fillRect(ns::makeRect(0, 0, 100, 50));
    }
    EXPECT_EQ(image.pixel(25, 25), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(75, 25), qRgb(255, 255, 255));
    // y up: the context's clip is the bottom ten rows, still within the painter's.
    EXPECT_EQ(image.pixel(25, 45), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(75, 45), qRgb(255, 255, 255));
}

TEST_F(PicturePixels, TitleBarWindowFromItsFileShowsContentUnderTheTitleStrip)
{
    for (const char* name : { "nvyosemitewindow-10.9", "nvyosemitewindow-10.10" }) {
        SCOPED_TRACE(name);
        QImage image = render(pictureNamed(name, runtime.path()), 2);
        EXPECT_EQ(at(image, 160, 75, 2).rgb(), qRgb(217, 235, 255));
        // The inner content grew under the title bar: the strip's bottom line lies along its edge.
        EXPECT_NEAR(at(image, 300, 180.5, 2).red(), 153, 2);
        int ink = 0;
        for (double x = 120; x < 200; x += 0.5)
            ink += at(image, x, 189, 2).lightness() < 128;
        EXPECT_GT(ink, 10) << "no title in the label";
    }
}

TEST_F(PicturePixels, SwitchShowsItsColourBesideTheKnobAtBothScales)
{
    // The switch stands at (15, 10), 50 × 28; its track spans y 14 to 34.
    struct Case {
        const char* picture;
        double x, y;
        QRgb expected;
    };
    const Case cases[] = {
        { "ddswitchview-on", 22, 24, qRgb(51, 140, 245) },  // the on colour left of the knob
        { "ddswitchview-on", 53, 24, qRgb(255, 255, 255) }, // the knob at the right
        { "ddswitchview-off", 58, 24, qRgb(217, 219, 224) }, // the off colour right of the knob
        { "ddswitchview-off", 27, 24, qRgb(255, 255, 255) }, // the knob at the left
        { "ddswitchview-disabled", 58, 24, qRgb(236, 237, 240) }, // half transparent over white
        { "ddswitchview-on", 13, 24, qRgb(255, 255, 255) },  // the page beside the switch
        { "ddswitchview-mid-slide", 15.5, 14.5, qRgb(255, 255, 255) }, // outside the rounded track, mid-slide
    };
    for (const auto& c : cases) {
        auto picture = pictureNamed(c.picture, runtime.path());
        for (double scale : { 1.0, 2.0 }) {
            SCOPED_TRACE(testing::Message() << c.picture << " at (" << c.x << ", " << c.y << ") scale " << scale);
            QColor pixel = at(render(picture, scale), c.x, c.y, scale);
            EXPECT_NEAR(pixel.red(), qRed(c.expected), 3);
            EXPECT_NEAR(pixel.green(), qGreen(c.expected), 3);
            EXPECT_NEAR(pixel.blue(), qBlue(c.expected), 3);
        }
    }
}

}

namespace {

TEST_F(PicturePixels, RoundedButtonsShadeDownwardsAndADisabledOneIsFaded)
{
    QImage image = render(pictureNamed("nvyosemitebutton-blue", runtime.path()), 2);
    // The gradient runs from its light start colour at the top of the (flipped) button down.
    EXPECT_GT(at(image, 20, 37, 2).lightness(), at(image, 20, 15, 2).lightness());
    // The disabled button (the third) is faded: the white page shows through it.
    for (double y : { 16.0, 26.0, 36.0 }) {
        SCOPED_TRACE(y);
        QColor normal = at(image, 20, y, 2), disabled = at(image, 20 + 192, y, 2);
        EXPECT_GT(disabled.lightness(), normal.lightness() + 10);
        EXPECT_LT(disabled.lightness(), 250);
    }
}

TEST_F(PicturePixels, PainterDrawsTheDoubleScaleFileOnDoubleScaleDevices)
{
    auto write = [&](const char* name, int side, QColor color) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(color);
        auto file = runtime.path() / name;
        image.save(QString::fromStdString(file.string()));
        return file;
    };
    auto single = write("mark.png", 4, QColor(200, 0, 0));
    auto twice = write("mark@2x.png", 8, QColor(0, 0, 200));
    ns::Image image(single, { 4, 4 }, twice);
    for (double scale : { 1.0, 2.0 }) {
        QImage drawn = ns::qt::PainterContext::render({ 4, 4 }, scale, [&](ns::GraphicsContext& context) {
            context.drawImage(image, ns::makeRect(0, 0, 4, 4), ns::zeroRect(), ns::CompositingOperation::SourceOver, 1);
        });
        EXPECT_EQ(at(drawn, 2, 2, scale).rgb(), scale == 2 ? qRgb(0, 0, 200) : qRgb(200, 0, 0)) << scale;
    }
}

}
TEST_F(PicturePixels, TableShowsOneFlatBlueRowWithWhiteTextAndLetsThePageShowElsewhere)
{
    auto picture = pictureNamed("table-selected-row", runtime.path());
    // Rows 30 points high from the top of the list at y 100: the selected second row spans y 40 to 70.
    auto whitest = [&](const QImage& image, double scale, double top) {
        int best = 0;
        for (double y = top - 24; y < top - 6; y += 0.5)
            for (double x = 42; x < 120; x += 0.5) {
                QColor c = at(image, x, y, scale);
                best = std::max(best, std::min({ c.red(), c.green(), c.blue() }));
            }
        return best;
    };
    for (double scale : { 1.0, 2.0 }) {
        SCOPED_TRACE(scale);
        QImage image = render(picture, scale);
        EXPECT_EQ(at(image, 185, 55, scale).rgb(), qRgb(56, 122, 243));
        EXPECT_EQ(at(image, 12, 41, scale).rgb(), qRgb(56, 122, 243));
        // Outside the selection: the page, with no line between rows.
        EXPECT_EQ(at(image, 185, 85, scale).rgb(), qRgb(237, 237, 237));
        EXPECT_EQ(at(image, 185, 70.5, scale).rgb(), qRgb(237, 237, 237));
        EXPECT_EQ(at(image, 185, 39.5, scale).rgb(), qRgb(237, 237, 237));
        EXPECT_GT(whitest(image, scale, 70), 240);
        EXPECT_LT(whitest(image, scale, 100), 240);
    }
}

TEST_F(PicturePixels, TheStatusIconsStandOutOnLightAndDarkTraysAtBothScales)
{
    // The strongest difference of lightness (0 to 255) between the icon and the tray it sits on.
    const struct {
        const char* picture;
        int contrast;
    } cases[] = {
        { "statusitem-normal-light-tray", 150 },
        { "statusitem-normal-dark-tray", 150 },
        { "statusitem-disabled-light-tray", 80 },
        { "statusitem-disabled-dark-tray", 80 },
        { "statusitem-menu-open-light-tray", 60 },
        { "statusitem-menu-open-dark-tray", 60 },
        { "statusitem-normal-light-tray-view", 150 },
    };
    for (const auto& c : cases) {
        for (double scale : { 1.0, 2.0 }) {
            SCOPED_TRACE(std::string(c.picture) + " at " + std::to_string(int(scale)));
            QImage image = render(pictureNamed(c.picture, runtime.path()), scale);
            int tray = at(image, 30, 11, scale).lightness();
            int strongest = 0;
            for (double y = 2; y < 20; y += 0.5)
                for (double x = 3; x < 21; x += 0.5)
                    strongest = std::max(strongest, std::abs(at(image, x, y, scale).lightness() - tray));
            EXPECT_GE(strongest, c.contrast);
            EXPECT_EQ(at(image, 1, 1, scale).lightness(), tray) << "the item draws no background of its own";
        }
    }
}
