/*
 * Turns a set of state bits into an icon name, an image and an item length. Setters change the
 * state and call requestRedisplay; the next display pass rebuilds the image, in willDisplay when
 * the platform item has a button and in drawRect when this object is its view. A click marks the
 * item active, asks the delegate and opens the menu, and the mark goes when the menu closes or is
 * refused. init has to run first, because the length, click and drawing code use the platform item
 * it creates.
 */
#include <app/MTStatusItem.h>

#include <kit/NVTimer.h>

#include <platform/foundation/NotificationCenter.h>
#include <platform/foundation/RunLoop.h>
#include <platform/foundation/System.h>
#include <platform/graphics/GraphicsContext.h>
#include <platform/graphics/TextAttributes.h>
#include <platform/ui/Appearance.h>
#include <platform/ui/Application.h>
#include <platform/ui/StatusBar.h>
#include <platform/ui/StatusBarButton.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDefaultLength = 24.0;
// Used twice: between the icon's width and the badge, and again after the badge at the item's
// right end.
constexpr double kBadgeGap = 6.0;
constexpr double kBadgedImageX = 3.0;
// The single-precision 0.8 s the blink timer has always used.
constexpr double kBlinkInterval = static_cast<double>(0.8f);
constexpr const char* kIconNameFormat = "icon-statusitem-";
constexpr const char* kDarkSuffix = "-dark";

// The smallest rectangle on whole points that holds `r`.
ns::Rect integral(ns::Rect r)
{
    // The edges are rounded outward, not the size: x 1.5 with width 3.2 ends at 4.7, so the result
    // runs from 1 to 5 and is 4 wide.
    double x = std::floor(r.minX());
    double y = std::floor(r.minY());
    return ns::makeRect(x, y, std::ceil(r.maxX()) - x, std::ceil(r.maxY()) - y);
}

}

bool MTStatusItem::init()
{
    auto bar = ns::StatusBar::systemStatusBar();
    double thickness = bar->thickness();
    // Written as a negation so that a thickness that is not a number fails too, as well as zero
    // and negative ones.
    if (!(thickness > 0))
        return false;
    setFrame(ns::makeRect(0, 0, kDefaultLength, thickness));
    m_statusItem = bar->statusItemWithLength(ns::VariableStatusItemLength);
    m_iconColor = 0;
    m_iconState = 0;
    m_iconVisible = true;
    // The platform item is owned by this object, so its handler holds the object weakly; a strong
    // capture would form a cycle.
    std::weak_ptr<MTStatusItem> weak = std::static_pointer_cast<MTStatusItem>(shared_from_this());
    m_statusItem->setWillDisplayHandler([weak] {
        if (auto self = weak.lock())
            self->willDisplay();
    });
    // The dark bit is settled before the first icon is looked up, because it can change the icon's
    // name.
    updateDarkModeState();
    setCurrentImage(iconImage());
    if (shouldUseStatusButton())
        configureStatusButton();
    else
        m_statusItem->setView(std::static_pointer_cast<MTStatusItem>(shared_from_this()));
    recalculateLength();
    return true;
}

std::shared_ptr<ns::Window> MTStatusItem::window() const
{
    // Also covers the time before init, when there is no platform item and the view's own window
    // is the answer.
    if (auto button = m_statusItem ? m_statusItem->button() : nullptr)
        return button->window();
    return View::window();
}

bool MTStatusItem::shouldUseStatusButton() const
{
    return m_statusItem && m_statusItem->button();
}

void MTStatusItem::setContextMenu(const std::shared_ptr<ns::Menu>& menu)
{
    m_contextMenu = menu;
    if (menu)
        menu->setDelegate(std::static_pointer_cast<MTStatusItem>(shared_from_this()));
}

void MTStatusItem::setCurrentImage(ns::ImageRef image)
{
    // Kept in both modes, since the layout rectangles measure this image even when the button is
    // what shows it.
    m_currentImage = std::move(image);
    if (auto button = m_statusItem ? m_statusItem->button() : nullptr)
        button->setImage(m_currentImage);
}

void MTStatusItem::configureStatusButton()
{
    auto button = m_statusItem->button();
    button->setImagePosition(ns::CellImagePosition::ImageLeft);
    button->setFont(m_badgeFont);
    button->setAlignment(ns::TextAlignment::Right);
    // A template image is coloured by the platform to suit the bar, so one shape serves light and
    // dark.
    if (m_currentImage)
        m_currentImage->setTemplate(true);
    button->setImage(m_currentImage);
    // NOTE: the monitor holds the item and is never removed: the item lives as long as the process.
    auto self = std::static_pointer_cast<MTStatusItem>(shared_from_this());
    ns::Application::sharedApplication()->addLocalMonitorForEventsMatchingMask(
        ns::eventMaskFromType(ns::EventType::LeftMouseDown) | ns::eventMaskFromType(ns::EventType::RightMouseUp),
        [self](const ns::Event& event) { return self->shouldHandleStatusItemClick(event); });
    // The badge stays the same; the call is made for its length calculation and redisplay request.
    setBadge(m_badge);
}

std::optional<ns::Event> MTStatusItem::shouldHandleStatusItemClick(const ns::Event& event)
{
    auto button = m_statusItem->button();
    // An event returned goes on to its normal target. Command clicks are let through, and an event
    // without a window is turned away first, so that two missing windows cannot count as a match.
    if ((event.modifierFlags() & ns::EventModifierFlagCommand) || !button || !event.window() || event.window() != button->window())
        return event;
    if (event.type() == ns::EventType::RightMouseUp)
        rightMouseDown(event);
    else
        mouseDown(event);
    // An empty result swallows the event, so the button does not handle the same click again.
    return std::nullopt;
}

void MTStatusItem::setIconState(std::int64_t state)
{
    // Replaces the whole set of bits, so callers pass the current state with their own bit
    // changed.
    m_iconState = state;
    requestRedisplay();
}

void MTStatusItem::setIconColor(std::int64_t color)
{
    m_iconColor = color;
    requestRedisplay();
}

void MTStatusItem::setBadge(std::optional<std::string> badge)
{
    m_badge = std::move(badge);
    // The badge decides the item's width, so the length is worked out at once and not left to the
    // display pass.
    recalculateLength();
    requestRedisplay();
}

void MTStatusItem::setActive(bool active)
{
    // The flag drives the highlighted background and the bit drives the icon; both are set here to
    // keep them together.
    m_active = active;
    setIconState(active ? m_iconState | IconStateActive : m_iconState & ~std::int64_t(IconStateActive));
}

void MTStatusItem::mouseDown(const ns::Event& event)
{
    rightMouseDown(event);
}

void MTStatusItem::rightMouseDown(const ns::Event&)
{
    showMenu();
}

void MTStatusItem::showMenu()
{
    setActive(true);
    auto delegate = this->delegate();
    // No delegate, or a delegate without an answer, counts as a refusal.
    auto allowed = delegate ? delegate->menuShouldShow() : std::nullopt;
    if (!allowed.value_or(false)) {
        // NOTE: no menu opens, so no menuDidClose will clear the mark: drop it now, before the
        // display pass could show the open-menu icon.
        setActive(false);
        return;
    }
    // The end of the menu is reported to menuDidClose, because setContextMenu made this item the
    // menu's delegate.
    m_statusItem->popUpStatusItemMenu(m_contextMenu);
}

void MTStatusItem::menuDidClose(ns::Menu&)
{
    setActive(false);
}

void MTStatusItem::startBlinking()
{
    setIconState(m_iconState | IconStateBlinking);
    configureBlinkTimer();
}

void MTStatusItem::configureBlinkTimer()
{
    // A second start keeps the running timer, so blinking neither doubles its speed nor restarts
    // its rhythm.
    if (m_blinkTimer)
        return;
    std::weak_ptr<MTStatusItem> weak = std::static_pointer_cast<MTStatusItem>(shared_from_this());
    m_blinkTimer = NVTimer::timerWithInterval(kBlinkInterval, true, [weak](NVTimer&) {
        auto self = weak.lock();
        // While the menu is open the phase stands still, and blinking goes on from there once it
        // closes.
        if (!self || (self->m_iconState & IconStateActive) || !(self->m_iconState & IconStateBlinking))
            return;
        // Flipping the phase bit takes a blinking state from 4 to 20 and back, which
        // colorKeyForCurrentState turns into normal and active by turns.
        self->setIconState(self->m_iconState ^ IconStateBlinkPhase);
    });
}

void MTStatusItem::stopBlinking()
{
    if (m_blinkTimer)
        m_blinkTimer->invalidate();
    m_blinkTimer.reset();
    // The phase goes together with the blinking bit: 20 becomes 0, and 28, with the dark bit,
    // becomes 8.
    setIconState(m_iconState & ~std::int64_t(IconStateBlinking | IconStateBlinkPhase));
}

void MTStatusItem::toggleActive()
{
    setIconState(m_iconState ^ IconStateActive);
}

bool MTStatusItem::isDarkMode() const
{
    if (!ns::System::classExists("NSAppearance"))
        return false;
    auto darkName = ns::Appearance::vibrantDarkName();
    auto current = ns::Appearance::currentAppearance();
    // A prefix match, so appearances whose names extend the dark one count as dark too.
    return darkName && current && current->name().starts_with(*darkName);
}

// The state is written only when the bit really differs. This runs during display, and each write
// asks for another pass, so an unconditional write would keep the passes going.
void MTStatusItem::updateDarkModeState()
{
    bool dark = isDarkMode();
    bool bit = m_iconState & IconStateDark;
    if (dark && !bit)
        setIconState(m_iconState | IconStateDark);
    else if (!dark && bit)
        setIconState(m_iconState & ~std::int64_t(IconStateDark));
}

std::optional<std::string> MTStatusItem::colorKeyForCurrentState() const
{
    // An open menu or the lit half of a blink wins over the colour; after that only colour 0 has
    // an icon here, and a subclass can supply keys for others.
    bool blinkOn = (m_iconState & IconStateBlinking) && (m_iconState & IconStateBlinkPhase);
    if ((m_iconState & IconStateActive) || blinkOn)
        return "active";
    if (m_iconColor == 0)
        return "normal";
    return std::nullopt;
}

std::optional<std::string> MTStatusItem::iconImageName() const
{
    auto key = colorKeyForCurrentState();
    if (!key)
        return std::nullopt;
    std::string name = kIconNameFormat + *key;
    // The suffix depends on the active bit, not on the key. In the dark, an open menu gives
    // icon-statusitem-active, while the lit half of a blink gives icon-statusitem-active-dark.
    if ((m_iconState & IconStateDark) && m_iconColor == 0 && !(m_iconState & IconStateActive))
        name += kDarkSuffix;
    return name;
}

ns::ImageRef MTStatusItem::iconImage()
{
    if (!m_iconVisible)
        return nullptr;
    auto name = iconImageName();
    if (!name)
        return nullptr;
    if (auto cached = m_iconCache.objectForKey(*name))
        return cached;
    // A miss is not remembered: the name is looked up again next time.
    auto image = ns::Image::imageNamed(*name);
    if (image)
        m_iconCache.setObject(image, *name);
    return image;
}

std::optional<ns::Rect> MTStatusItem::imageDrawingRect() const
{
    if (!m_currentImage)
        return std::nullopt;
    ns::Size size = m_currentImage->size();
    ns::Rect b = bounds();
    // Beside a badge the icon sits at a fixed x; alone it is centred on a whole point. A 17 point
    // icon in 24 points gives 3.5, rounded to 4.
    double x = m_badge && !m_badge->empty() ? kBadgedImageX : std::round(b.minX() + b.width() * 0.5 - size.width * 0.5);
    double y = std::round(b.minY() + b.height() * 0.5 - size.height * 0.5);
    return ns::makeRect(x, y, size.width, size.height);
}

std::optional<ns::Rect> MTStatusItem::badgeDrawingRect() const
{
    if (!m_badge || m_badge->empty())
        return std::nullopt;
    ns::Size text = m_badgeFont.value_or(ns::TextAttributes {}.font).sizeOfText(*m_badge);
    double x = (m_currentImage ? m_currentImage->size().width : 0) + kBadgeGap;
    double y = std::ceil(bounds().height() * 0.5 - text.height * 0.5) + 1.0;
    return integral(ns::makeRect(x, y, text.width, text.height));
}

void MTStatusItem::recalculateLength()
{
    // The image comes first, because the badge's position depends on its width.
    setCurrentImage(iconImage());
    auto badgeRect = badgeDrawingRect();
    // With a 16 point icon and a 10 point badge text, the badge runs from 22 to 32 and the length
    // is 38; without a badge it is 24.
    double length = badgeRect ? badgeRect->maxX() + kBadgeGap : kDefaultLength;
    length = std::round(std::max(kDefaultLength, length));
    double previous = m_statusItem->length();
    m_statusItem->setLength(length);
    if (length != previous)
        ns::NotificationCenter::defaultCenter().post(LengthDidChangeNotification, m_statusItem);
    requestRedisplay();
}

void MTStatusItem::drawRect(ns::Rect)
{
    // Worked out while drawing, so an appearance change that nobody announced still shows the
    // right icon.
    updateDarkModeState();
    setCurrentImage(iconImage());
    m_statusItem->drawStatusBarBackgroundInRect(bounds(), m_active);
    auto* context = ns::GraphicsContext::current();
    if (!context)
        return;
    if (auto badgeRect = badgeDrawingRect()) {
        context->saveGraphicsState();
        auto color = isDarkMode() ? m_badgeColorDark : m_badgeColor;
        ns::TextAttributes attributes;
        if (color && m_badgeFont) {
            attributes.font = *m_badgeFont;
            attributes.foregroundColor = color;
        }
        context->drawText(*m_badge, badgeRect->origin, attributes);
        context->restoreGraphicsState();
    }
    context->saveGraphicsState();
    if (auto imageRect = imageDrawingRect())
        context->drawImage(*m_currentImage, *imageRect, ns::zeroRect(), ns::CompositingOperation::SourceOver, 1.0);
    context->restoreGraphicsState();
}

void MTStatusItem::requestRedisplay()
{
    // Both modes are marked: the view's own flag leads to drawRect, the other to willDisplay.
    // Several changes before the pass cost the button one refresh.
    setNeedsDisplay(true);
    m_needsRefresh = true;
    ns::RunLoop::main().requestDisplayPass();
}

void MTStatusItem::willDisplay()
{
    // View mode recomputes the icon as it draws; the button is refreshed here, before it draws.
    if (!m_needsRefresh || !shouldUseStatusButton())
        return;
    // Cleared before the dark check, which may set it again; that costs one more pass, in which
    // the bit already matches.
    m_needsRefresh = false;
    updateDarkModeState();
    auto image = iconImage();
    if (image)
        image->setTemplate(true);
    setCurrentImage(image);
}
