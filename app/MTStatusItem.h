#pragma once

#include <app/MTStatusItemDelegate.h>

#include <platform/graphics/Color.h>
#include <platform/graphics/Font.h>
#include <platform/graphics/Image.h>
#include <platform/ui/Cache.h>
#include <platform/ui/Event.h>
#include <platform/ui/Menu.h>
#include <platform/ui/View.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class NVTimer;

namespace ns {
class StatusItem;
}

// A status-bar item: one platform status item whose icon follows a few state bits (menu open,
// blinking, dark appearance), with an optional text badge right of the icon. A click asks the
// delegate and opens the context menu. Where the platform's item has a button the item sets the
// button's image (button mode); elsewhere it is the platform item's view and draws itself.
//
// Every change that affects the icon asks for a redisplay, carried out at the next display pass:
// the icon is computed afresh from the state of that moment.
class MTStatusItem : public ns::View, public ns::MenuDelegate {
    NS_OBJECT(MTStatusItem, ns::View)
public:
    enum IconState : std::int64_t {
        IconStateActive = 1,
        IconStateBlinking = 4,
        IconStateDark = 8,
        IconStateBlinkPhase = 16,
    };
    static constexpr const char* LengthDidChangeNotification = "MTStatusItemLengthDidChange";

    // A new item of class T in the system status bar, or none when its view cannot be made.
    template<class T = MTStatusItem>
    static std::shared_ptr<T> make()
    {
        auto item = std::make_shared<T>();
        return static_cast<MTStatusItem&>(*item).init() ? item : nullptr;
    }

    // Button mode: the window of the platform item's button; view mode: the view's own window.
    std::shared_ptr<ns::Window> window() const;
    bool shouldUseStatusButton() const;
    const std::shared_ptr<ns::StatusItem>& statusItem() const { return m_statusItem; }

    std::shared_ptr<MTStatusItemDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<MTStatusItemDelegate>& delegate) { m_delegate = delegate; }
    const std::shared_ptr<ns::Menu>& contextMenu() const { return m_contextMenu; }
    // Also makes the item the menu's delegate.
    void setContextMenu(const std::shared_ptr<ns::Menu>& menu);

    const ns::ImageRef& currentImage() const { return m_currentImage; }
    void setCurrentImage(ns::ImageRef image);
    bool iconVisible() const { return m_iconVisible; }
    // Takes effect at the next redisplay; this setter asks for none.
    void setIconVisible(bool visible) { m_iconVisible = visible; }
    std::int64_t iconColor() const { return m_iconColor; }
    void setIconColor(std::int64_t color);
    std::int64_t iconState() const { return m_iconState; }
    void setIconState(std::int64_t state);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    const std::optional<std::string>& badge() const { return m_badge; }
    void setBadge(std::optional<std::string> badge);
    const ns::ColorRef& badgeColor() const { return m_badgeColor; }
    void setBadgeColor(ns::ColorRef color) { m_badgeColor = std::move(color); }
    const ns::ColorRef& badgeColorDark() const { return m_badgeColorDark; }
    void setBadgeColorDark(ns::ColorRef color) { m_badgeColorDark = std::move(color); }
    const std::optional<ns::Font>& badgeFont() const { return m_badgeFont; }
    void setBadgeFont(std::optional<ns::Font> font) { m_badgeFont = std::move(font); }
    const std::shared_ptr<NVTimer>& blinkTimer() const { return m_blinkTimer; }

    void mouseDown(const ns::Event&) override;
    void rightMouseDown(const ns::Event&) override;
    // The application's left presses and right releases, before delivery: those on the button
    // (without Command) open the menu and go no further.
    std::optional<ns::Event> shouldHandleStatusItemClick(const ns::Event&);

    void startBlinking();
    void stopBlinking();
    // Flips the active bit only: `active`, and with it the highlight, stay as they are.
    void toggleActive();

    bool isDarkMode() const;
    void updateDarkModeState();
    // None: the item has no icon in this state.
    virtual std::optional<std::string> colorKeyForCurrentState() const;
    std::optional<std::string> iconImageName() const;
    ns::ImageRef iconImage();
    // None for the null rectangle.
    std::optional<ns::Rect> imageDrawingRect() const;
    std::optional<ns::Rect> badgeDrawingRect() const;
    void recalculateLength();
    void showMenu();

    void drawRect(ns::Rect dirtyRect) override;
    void menuDidClose(ns::Menu&) override;

    MTStatusItem() = default;

protected:
    // Creation; subclasses run the base's first. False when the view cannot be made.
    virtual bool init();
    // Asks for the icon to be computed and shown again at the next display pass.
    void requestRedisplay();

private:
    void configureStatusButton();
    void configureBlinkTimer();
    void willDisplay();

    std::weak_ptr<MTStatusItemDelegate> m_delegate;
    std::shared_ptr<ns::Menu> m_contextMenu;
    bool m_iconVisible = true;
    std::int64_t m_iconColor = 0;
    std::int64_t m_iconState = 0;
    bool m_active = false;
    std::optional<std::string> m_badge;
    ns::ColorRef m_badgeColor;
    ns::ColorRef m_badgeColorDark;
    std::optional<ns::Font> m_badgeFont;
    std::shared_ptr<ns::StatusItem> m_statusItem;
    ns::Cache<const ns::Image> m_iconCache;
    std::shared_ptr<NVTimer> m_blinkTimer;
    ns::ImageRef m_currentImage;
    bool m_needsRefresh = false;
};
