#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>
#include <memory>

class QSystemTrayIcon;

namespace ns {
class StatusItem;
class Window;
}

namespace ns::qt {

// The tray icon of one status item: a QSystemTrayIcon (StatusNotifierItem or the XEmbed tray)
// showing what the item's window drew, rendered afresh after each display pass that drew it. A
// click on it becomes the item's click; Qt's own context menu is never used (the item pops up
// its ns menu).
class TrayIcon final {
public:
    explicit TrayIcon(const std::shared_ptr<StatusItem>&);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Draws the whole window at the screen's device pixel ratio and shows the picture.
    void display(Window&);
    // Shows the picture drawn last. Qt docks a shown icon by itself in a tray that comes later.
    void reshow();

    // Where the tray shows the icon, in Qt's coordinates; empty when the desktop does not tell.
    QRect geometry() const;
    // The picture shown last, and how many display passes drew one.
    const QImage& image() const { return m_image; }
    std::uint64_t renderCount() const { return m_renderCount; }

private:
    void nameDockedWindow();

    std::weak_ptr<StatusItem> m_item;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QImage m_image;
    std::uint64_t m_renderCount = 0;
};

}
