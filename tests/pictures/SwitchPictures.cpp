#include "Pictures.h"

#include <kit/DDSwitchView.h>
#include <platform/foundation/Clock.h>
#include <platform/foundation/RunLoop.h>
#include <platform/qt/PainterContext.h>

namespace dw::pictures {

using namespace ns;

namespace {

// The switch's images, for a switch of 50 × 28: the frames the switch gives them put the 50 × 20
// track (the container) at y = 4, the 97 × 20 background inside it, sliding by 47, and the 30 × 30
// knob at y = -1, 3 points past either end. The knob's circle is a little taller than the track
// and covers the end it rests at.
constexpr Size kContainer { 50, 20 };
constexpr Size kBackground { 97, 20 };
constexpr Size kHandle { 30, 30 };
constexpr double kTrackRadius = 10;

void container(GraphicsContext& context)
{
    auto rim = BezierPath::roundedRect(makeRect(0.5, 0.5, kContainer.width - 1, kContainer.height - 1), kTrackRadius - 0.5, kTrackRadius - 0.5);
    context.setStrokeColor(Color::calibratedWhite(0, 0.16));
    context.strokePath(rim);
    // A faint shade along the top of the track's inside, as if it were sunk.
    context.setFillColor(Color::calibratedWhite(0, 0.05));
    context.fillPath(BezierPath::roundedRect(makeRect(6, 12.5, kContainer.width - 12, 6), 3, 3));
}

// Two pills the size of the track, the on colour under the off colour: the track shows the whole
// on pill when on (but for the tip of the off pill under the knob) and the whole off pill when off.
void background(GraphicsContext& context)
{
    double slide = kBackground.width - kContainer.width;
    context.setFillColor(Color::deviceRGB(0.20, 0.55, 0.96, 1));
    context.fillPath(BezierPath::roundedRect(makeRect(0, 0, kContainer.width, 20), kTrackRadius, kTrackRadius));
    context.setFillColor(Color::deviceRGB(0.85, 0.86, 0.88, 1));
    context.fillPath(BezierPath::roundedRect(makeRect(slide, 0, kContainer.width, 20), kTrackRadius, kTrackRadius));
}

void handle(GraphicsContext& context)
{
    auto knob = BezierPath::oval(makeRect(3, 3, 24, 24));
    context.saveGraphicsState();
    context.setShadow(Shadow { { 0, -1 }, 2, Color::calibratedWhite(0, 0.35) });
    context.setFillColor(Color::calibratedWhite(1, 1));
    context.fillPath(knob);
    context.restoreGraphicsState();
    knob.setLineWidth(0.5);
    context.setStrokeColor(Color::calibratedWhite(0, 0.12));
    context.strokePath(knob);
}

std::shared_ptr<DDSwitchView> setUpSwitch(Point origin)
{
    auto view = std::make_shared<DDSwitchView>(makeRect(origin.x, origin.y, kContainer.width, kContainer.height + 8));
    view->awakeFromNib();
    return view;
}

// One switch, after `change`; with `slideFor`, drawn that long into the slide it starts.
void switchPicture(GraphicsContext& context, const std::function<void(DDSwitchView&)>& change, std::optional<double> slideFor = std::nullopt)
{
    auto clock = ManualClock::install(Date::now());
    auto view = setUpSwitch({ 15, 10 });
    change(*view);
    if (slideFor)
        RunLoop::main().runFor(*slideFor);
    else
        RunLoop::main().run();
    drawView(context, *view);
    RunLoop::main().run();
    Clock::setCurrent(std::make_shared<SystemClock>());
}

}

void writeSwitchImages(const std::filesystem::path& folder)
{
    struct Entry {
        const char* name;
        Size size;
        void (*draw)(GraphicsContext&);
    };
    const Entry entries[] = {
        { DDSwitchView::ContainerImageName, kContainer, container },
        { DDSwitchView::BackgroundImageName, kBackground, background },
        { DDSwitchView::HandleImageName, kHandle, handle },
    };
    std::filesystem::create_directories(folder);
    for (const auto& entry : entries) {
        for (int scale : { 1, 2 }) {
            auto file = folder / (std::string(entry.name) + (scale == 2 ? "@2x" : "") + ".png");
            auto image = qt::PainterContext::render(entry.size, scale, entry.draw);
            // Saved as plain pixels at 72 dpi, so the file says nothing of the scale.
            image.setDevicePixelRatio(1);
            image.save(QString::fromStdString(file.string()));
        }
    }
}

std::vector<Picture> switchPictures()
{
    Size size { 80, 48 };
    return {
        { "ddswitchview-on", size, [](GraphicsContext& context) { switchPicture(context, [](DDSwitchView&) { }); } },
        { "ddswitchview-off", size, [](GraphicsContext& context) { switchPicture(context, [](DDSwitchView& view) { view.setOn(false); }); } },
        { "ddswitchview-disabled", size, [](GraphicsContext& context) {
             switchPicture(context, [](DDSwitchView& view) {
                 view.setOn(false);
                 view.setEnabled(false);
             });
         } },
        { "ddswitchview-mid-slide", size, [](GraphicsContext& context) {
             switchPicture(context, [](DDSwitchView& view) { view.setOn(false); }, 0.05);
         } },
    };
}

}
