#include "Pictures.h"

#include <app/MTStatusItem.h>
#include <app/XSStatusItem.h>

#include <core/NVDuskWarden.h>

#include <platform/ui/Backend.h>
#include <platform/foundation/Clock.h>
#include <platform/foundation/RunLoop.h>
#include <platform/foundation/System.h>
#include <platform/ui/Window.h>
#include <platform/graphics/BezierPath.h>
#include <platform/graphics/Gradient.h>
#include <platform/qt/PainterContext.h>
#include <platform/ui/StatusBar.h>
#include <platform/ui/StatusBarButton.h>

#include <cmath>
#include <numbers>

namespace dw::pictures {

using namespace ns;

namespace {

// The icons are drawn on an 18 × 18 grid, the size a 22-point tray shows without scaling.
constexpr Size kIconSize { 18, 18 };

// An arc of the circle (centre, radius) from angle a0 to a1 (radians, counter-clockwise when
// a1 > a0), appended to `path` as cubic curves of at most a quarter turn each.
void appendArc(BezierPath& path, Point centre, double radius, double a0, double a1)
{
    int pieces = int(std::ceil(std::abs(a1 - a0) / (std::numbers::pi / 2)));
    double step = (a1 - a0) / pieces;
    double k = 4.0 / 3.0 * std::tan(step / 4) * radius;
    for (int i = 0; i < pieces; ++i) {
        double s = a0 + step * i;
        double e = s + step;
        Point p0 { centre.x + radius * std::cos(s), centre.y + radius * std::sin(s) };
        Point p1 { centre.x + radius * std::cos(e), centre.y + radius * std::sin(e) };
        path.curveTo(p1, { p0.x - k * std::sin(s), p0.y + k * std::cos(s) }, { p1.x + k * std::sin(e), p1.y - k * std::cos(e) });
    }
}

// A crescent moon opening to the upper right: the outer circle's arc round the left, back along
// the arc of a smaller circle set up and to the right.
BezierPath crescent()
{
    Point outer { 8.5, 9 };
    double outerRadius = 7;
    Point inner { 12, 11.5 };
    double innerRadius = 6;
    // Where the two circles cross.
    double dx = inner.x - outer.x, dy = inner.y - outer.y;
    double d = std::hypot(dx, dy);
    double a = (outerRadius * outerRadius - innerRadius * innerRadius + d * d) / (2 * d);
    double h = std::sqrt(outerRadius * outerRadius - a * a);
    Point mid { outer.x + a * dx / d, outer.y + a * dy / d };
    Point top { mid.x - h * dy / d, mid.y + h * dx / d };
    Point bottom { mid.x + h * dy / d, mid.y - h * dx / d };
    auto angle = [](Point c, Point p) { return std::atan2(p.y - c.y, p.x - c.x); };

    BezierPath path;
    path.moveTo(top);
    double outerFrom = angle(outer, top);
    double outerTo = angle(outer, bottom);
    if (outerTo < outerFrom)
        outerTo += 2 * std::numbers::pi;
    appendArc(path, outer, outerRadius, outerFrom, outerTo);
    double innerFrom = angle(inner, bottom);
    double innerTo = angle(inner, top);
    if (innerTo > innerFrom)
        innerTo -= 2 * std::numbers::pi;
    appendArc(path, inner, innerRadius, innerFrom, innerTo);
    path.closePath();
    return path;
}

// A four-pointed star, the evening's first, centred on `c`.
BezierPath star(Point c, double r)
{
    BezierPath path;
    double w = r * 0.3;
    path.moveTo({ c.x, c.y + r });
    path.lineTo({ c.x + w, c.y + w });
    path.lineTo({ c.x + r, c.y });
    path.lineTo({ c.x + w, c.y - w });
    path.lineTo({ c.x, c.y - r });
    path.lineTo({ c.x - w, c.y - w });
    path.lineTo({ c.x - r, c.y });
    path.lineTo({ c.x - w, c.y + w });
    path.closePath();
    return path;
}

enum class Look { Filled, Outline };

void icon(GraphicsContext& context, ColorRef color, Look look)
{
    auto moon = crescent();
    if (look == Look::Filled) {
        context.setFillColor(color);
        context.fillPath(moon);
        context.fillPath(star({ 14.5, 14.5 }, 3));
    } else {
        moon.setLineWidth(1.4);
        context.setStrokeColor(color);
        context.strokePath(moon);
    }
}

// Dark glyphs for light panels, light ones for dark panels; the open-menu icons in amber, which
// reads on either.
const ColorRef& ink() { static const auto c = Color::deviceRGB(0.16, 0.16, 0.18, 1); return c; }
const ColorRef& paper() { static const auto c = Color::deviceRGB(0.95, 0.95, 0.96, 1); return c; }
const ColorRef& dimInk() { static const auto c = Color::deviceRGB(0.16, 0.16, 0.18, 0.6); return c; }
const ColorRef& dimPaper() { static const auto c = Color::deviceRGB(0.95, 0.95, 0.96, 0.65); return c; }
const ColorRef& amber() { static const auto c = Color::deviceRGB(0.96, 0.62, 0.12, 1); return c; }

struct IconEntry {
    const char* name;
    const ColorRef& (*color)();
    Look look;
};

const IconEntry kIcons[] = {
    { "icon-statusitem-normal", ink, Look::Filled },
    { "icon-statusitem-normal-dark", paper, Look::Filled },
    { "icon-statusitem-normal-disabled", dimInk, Look::Outline },
    { "icon-statusitem-normal-disabled-dark", dimPaper, Look::Outline },
    { "icon-statusitem-active", amber, Look::Filled },
    { "icon-statusitem-active-disabled", amber, Look::Outline },
};

// The status item as the tray shows it, on a light or a dark tray, after `change`.
void statusItemPicture(GraphicsContext& context, bool buttonMode, bool dark, const std::function<void(MTStatusItem&)>& change)
{
    auto clock = ManualClock::install(Date::now());
    auto profile = System::profile();
    System::setProfile(buttonMode ? System::Profile::v10_10() : System::Profile::v10_9());
    auto* headless = HeadlessBackend::active();
    if (headless)
        headless->setPrefersDarkAppearance(dark);
    context.setFillColor(dark ? Color::deviceRGB(0.17, 0.17, 0.19, 1) : Color::deviceRGB(0.91, 0.91, 0.92, 1));
    context.fillRect(makeRect(0, 0, 40, 22));
    {
        auto item = XSStatusItem::make();
        change(*item);
        RunLoop::main().run();
        auto window = item->statusItem()->window();
        drawView(context, *window->contentView());
        StatusBar::systemStatusBar()->removeStatusItem(item->statusItem());
    }
    if (headless)
        headless->setPrefersDarkAppearance(false);
    System::setProfile(profile);
    Clock::setCurrent(std::make_shared<SystemClock>());
}

}

void writeStatusIcons(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    for (const auto& entry : kIcons) {
        for (int scale : { 1, 2 }) {
            auto file = folder / (std::string(entry.name) + (scale == 2 ? "@2x" : "") + ".png");
            auto image = qt::PainterContext::render(kIconSize, scale, [&](GraphicsContext& context) { icon(context, entry.color(), entry.look); });
            image.setDevicePixelRatio(1);
            image.save(QString::fromStdString(file.string()));
        }
    }
}

// The program's own icon: the moon and its star in amber on a rounded square of evening sky,
// drawn on a 64-point grid and rendered at each size the icon theme asks for.
void writeApplicationIcons(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    constexpr double grid = 64;
    for (int pixels : { 16, 22, 24, 32, 48, 64, 128, 256, 512 }) {
        auto file = folder / ("app-icon-" + std::to_string(pixels) + ".png");
        auto image = qt::PainterContext::render({ grid, grid }, pixels / grid, [&](GraphicsContext& context) {
            auto tile = BezierPath::roundedRect(makeRect(2, 2, grid - 4, grid - 4), 13, 13);
            Gradient sky({ Color::deviceRGB(0.10, 0.12, 0.30, 1), Color::deviceRGB(0.30, 0.22, 0.46, 1) });
            context.drawGradient(sky, tile, 90);
            context.saveGraphicsState();
            // The tray's 18-point glyph, three times as large, in the middle of the tile.
            context.concat(AffineTransform::scale(2.9, 2.9).appending(AffineTransform::translation(5.5, 5.5)));
            icon(context, amber(), Look::Filled);
            context.restoreGraphicsState();
        });
        image.setDevicePixelRatio(1);
        image.save(QString::fromStdString(file.string()));
    }
}

std::vector<Picture> statusItemPictures()
{
    Size size { 40, 22 };
    auto enabled = [](MTStatusItem&) { NVDuskWarden::sharedInstance()->setEnabled(true, true); };
    auto disabled = [](MTStatusItem&) { NVDuskWarden::sharedInstance()->setEnabled(false, true); };
    auto open = [](MTStatusItem& item) {
        NVDuskWarden::sharedInstance()->setEnabled(true, true);
        item.setActive(true);
    };
    auto openDisabled = [](MTStatusItem& item) {
        NVDuskWarden::sharedInstance()->setEnabled(false, true);
        item.setActive(true);
    };
    std::vector<Picture> pictures;
    struct State {
        const char* name;
        std::function<void(MTStatusItem&)> change;
    };
    const State states[] = { { "normal", enabled }, { "disabled", disabled }, { "menu-open", open }, { "menu-open-disabled", openDisabled } };
    for (const auto& state : states) {
        for (bool dark : { false, true }) {
            for (bool button : { true, false }) {
                std::string name = std::string("statusitem-") + state.name + (dark ? "-dark-tray" : "-light-tray") + (button ? "" : "-view");
                auto change = state.change;
                pictures.push_back({ name, size, [button, dark, change](GraphicsContext& context) { statusItemPicture(context, button, dark, change); } });
            }
        }
    }
    return pictures;
}

}
