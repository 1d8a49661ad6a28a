/*
 * Supplies pictures of the kit's views and its custom window, some of them under an older system
 * profile. Views whose look depends on the profile are created and drawn inside onProfile, which
 * switches the global setting around a callback. Translucent panels are drawn over stripes so that
 * what shows through is visible, and the window is loaded from interface text embedded here.
 * kitPictures wraps these functions in entries that bind the profile, colours or scratch path they
 * need.
 */
#include "Pictures.h"

#include <kit/NVGradientView.h>
#include <kit/NVTintedVisualEffectView.h>
#include <kit/NVTitleBarView.h>
#include <kit/NVView.h>
#include <kit/NVVisualEffectView.h>
#include <kit/NVYosemiteWindow.h>
#include <platform/foundation/System.h>
#include <platform/ui/Window.h>
#include <platform/ui/FrameView.h>
#include <platform/ui/InterfaceFile.h>
#include <platform/ui/TextField.h>

namespace dw::pictures {

using namespace ns;

namespace {

// Draws under another system profile and puts the newest back.
void onProfile(const System::Profile& profile, const std::function<void()>& draw)
{
    // The profile is global, so views that depend on it must be created and drawn inside the
    // callback. Afterwards the newest profile is set, not the one that was in force before, so
    // calls must not be nested.
    System::setProfile(profile);
    draw();
    System::setProfile(System::Profile::newest());
}

void page(GraphicsContext& context, Size size, ColorRef color)
{
    // Saving the state keeps this fill colour from reaching what is drawn on top.
    context.saveGraphicsState();
    context.setFillColor(std::move(color));
    context.fillRect(makeRect(0, 0, size.width, size.height));
    context.restoreGraphicsState();
}

// Coloured stripes that show what a translucent view lets through.
void stripes(GraphicsContext& context, Size size)
{
    const ColorRef colors[] = { Color::deviceRGB(0.9, 0.3, 0.2, 1), Color::deviceRGB(0.95, 0.75, 0.2, 1), Color::deviceRGB(0.2, 0.6, 0.3, 1), Color::deviceRGB(0.2, 0.4, 0.85, 1) };
    context.saveGraphicsState();
    // A width of 240 gives eight stripes, so the four colours appear twice. For a width that is
    // not a multiple of 30, the last stripe runs past the edge.
    for (int i = 0; i * 30 < size.width; ++i) {
        context.setFillColor(colors[i % 4]);
        context.fillRect(makeRect(i * 30, 0, 30, size.height));
    }
    context.restoreGraphicsState();
}

void nvView(GraphicsContext& context, const std::filesystem::path& scratch)
{
    auto card = std::make_shared<NVView>(makeRect(20, 24, 100, 70));
    card->setBackgroundColor(Color::deviceRGB(0.85, 0.92, 1.0, 1));
    card->setBorderColor(Color::deviceRGB(0.15, 0.35, 0.8, 1));
    card->setBorderWidth(2);
    card->setCornerRadius(10);
    // The shadow falls 3 points down with a blur of 6, and the 24 points left below the card give
    // it room.
    card->setShadow(Shadow { { 0, -3 }, 6, Color::calibratedWhite(0, 0.45) });
    drawView(context, *card);

    auto faded = std::make_shared<NVView>(makeRect(150, 24, 90, 70));
    faded->setBackgroundColor(Color::deviceRGB(1, 0.6, 0.2, 1));
    // The result of badgeImage in the scratch directory is loaded as the image file.
    faded->setBackgroundImage(Image::imageWithContentsOfFile(badgeImage(scratch)));
    faded->setAlphaValue(0.5);
    drawView(context, *faded);
}

void gradients(GraphicsContext& context)
{
    auto start = Color::deviceRGB(0.15, 0.35, 0.8, 1), end = Color::deviceRGB(0.95, 0.75, 0.2, 1);
    auto across = NVGradientView::withFrame(makeRect(20, 20, 100, 60), start, end);
    auto down = NVGradientView::withFrame(makeRect(140, 20, 100, 60), start, end);
    // The only difference between the two views, so the pictures compare direction alone. The
    // first keeps the default.
    down->setIsVertical(true);
    drawView(context, *across);
    drawView(context, *down);
}

void titleBar(GraphicsContext& context, const System::Profile& profile)
{
    // A mid-grey ground makes the edges of the strip visible. It does not depend on the profile,
    // so it is painted outside the callback.
    page(context, { 240, 62 }, Color::calibratedWhite(0.55, 1));
    onProfile(profile, [&] {
        auto strip = std::make_shared<NVTitleBarView>(makeRect(20, 20, 200, 22));
        strip->awakeFromNib();
        drawView(context, *strip);
    });
}

template<class T>
void visualEffect(GraphicsContext& context, Size size, ColorRef background)
{
    // Painted before the panel, which is inset by 20 points and so leaves a border of bare stripes
    // for comparison.
    stripes(context, size);
    onProfile(System::Profile::v10_10(), [&] {
        auto panel = std::make_shared<T>(makeRect(20, 20, size.width - 40, size.height - 40));
        panel->setBackgroundColor(background);
        auto label = std::make_shared<NVView>(makeRect(20, 20, 80, 24));
        label->setBackgroundColor(Color::calibratedWhite(0.3, 1));
        label->setCornerRadius(4);
        panel->addSubview(label);
        // Called by hand as the loader would do it, and only after the background colour and the
        // subview are in place.
        panel->awakeFromNib();
        drawView(context, *panel);
    });
}

// A title-bar window as an interface file makes it: a title strip, the title label and a panel in
// its inner content, which grows under the title bar.
constexpr const char* kTitleWindowFile = R"(<?xml version="1.0"?>
<interface>
  <NVYosemiteWindow styleMask="15" contentRect="0 0 320 180" title="Preferences" actualTitleLabel="#label" actualContentView="#content">
    <NVView id="content" frame="0 0 320 180" backgroundColor="0.96 0.96 0.97 1">
      <NVTitleBarView frame="0 158 320 22" autoresizingMask="10"/>
      <TextField id="label" frame="120 160 100 18" autoresizingMask="8"/>
      <NVView frame="20 20 280 110" backgroundColor="0.85 0.92 1 1" borderColor="0.15 0.35 0.8 1" borderWidth="1" cornerRadius="6"/>
    </NVView>
  </NVYosemiteWindow>
</interface>)";

void titleWindow(GraphicsContext& context, const System::Profile& profile)
{
    onProfile(profile, [&] {
        // Registered by name on first use.
        static_cast<void>(NVYosemiteWindow::staticClassInfo());
        static_cast<void>(TextField::staticClassInfo());
        // The loader finds classes by the names in the text, which is why the two types above are
        // touched before this call.
        auto objects = InterfaceFile::loadText(kTitleWindowFile, "TitleWindowPicture.nib", nullptr);
        // A failed load, an empty result or a first object that is not a window all give null, and
        // the picture is then left blank.
        auto window = objects && !objects->empty() ? std::dynamic_pointer_cast<Window>(objects->front()) : nullptr;
        if (!window)
            return;
        // The label takes the title from the next setTitle on.
        window->setTitle("Preferences");
        // The frame view includes the title bar: 180 points of content plus 22 make the picture's
        // height of 202. It is drawn before the window closes and while the chosen profile is
        // still in force.
        drawView(context, *window->frameView());
        window->close();
    });
}

}

std::vector<Picture> kitPictures(const std::filesystem::path& scratch)
{
    // The scratch path is copied into its function because the reference passed in may no longer
    // be valid when the picture is drawn. Entries ending in a system version run the same function
    // under different profiles, so their pictures can be compared directly.
    return {
        { "nvview", { 260, 118 }, [scratch](GraphicsContext& context) { nvView(context, scratch); } },
        { "nvgradientview", { 260, 100 }, gradients },
        { "nvtitlebarview-10.9", { 240, 62 }, [](GraphicsContext& context) { titleBar(context, System::Profile::v10_9()); } },
        { "nvtitlebarview-10.10", { 240, 62 }, [](GraphicsContext& context) { titleBar(context, System::Profile::v10_10()); } },
        { "nvvisualeffectview", { 240, 120 }, [](GraphicsContext& context) {
             visualEffect<NVVisualEffectView>(context, { 240, 120 }, Color::deviceRGB(1, 0, 0, 1));
         } },
        { "nvtintedvisualeffectview", { 240, 120 }, [](GraphicsContext& context) {
             visualEffect<NVTintedVisualEffectView>(context, { 240, 120 }, Color::deviceRGB(0.1, 0.3, 0.9, 1));
         } },
        { "nvyosemitewindow-10.9", { 320, 202 }, [](GraphicsContext& context) { titleWindow(context, System::Profile::v10_9()); } },
        { "nvyosemitewindow-10.10", { 320, 202 }, [](GraphicsContext& context) { titleWindow(context, System::Profile::v10_10()); } },
    };
}

}
