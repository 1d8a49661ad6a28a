#pragma once

#include <platform/foundation/Date.h>
#include <platform/foundation/Geometry.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ns {

// What the display's own description says of it (from EDID on a real desktop): the ids are absent
// when the display gave none; product names are kept per localisation, preferred first.
struct DisplayInfo {
    std::optional<std::int64_t> productID;
    std::optional<std::int64_t> vendorID;
    std::vector<std::pair<std::string, std::string>> productNames;
};

// One attached screen as the desktop reports it.
struct ScreenRecord {
    Rect frame;
    std::optional<std::uint32_t> displayNumber;
    DisplayInfo info;
    // What windows may cover: the frame less the desktop's panels; none when it is the whole frame.
    std::optional<Rect> visibleFrame;
};

// The half of the seam between ns and a desktop that the foundation needs: the attached screens,
// the run loop's wait for the next timer or for input, and the opener of web addresses. The desktop's
// sleep and wake arrive as workspace notices on the notification centre. The other half (windows,
// menus, the tray, dialogs) is ns::Backend in platform/ui; a backend implements both.
class SystemBackend {
public:
    virtual ~SystemBackend();

    // The backend in use. Until one is installed: ns::Backend's headless one where the interface
    // library asks first, otherwise a HeadlessSystemBackend.
    static SystemBackend& current();
    // Installs a backend for the rest of the process (the program does this once at start).
    static void install(std::unique_ptr<SystemBackend>);

    // Waits for the deadline (forever when none) or for desktop input, handling that input.
    virtual void waitForEvents(std::optional<Date> deadline) = 0;
    // The attached screens in the platform's order; the first is the main screen.
    virtual std::vector<ScreenRecord> screens() const = 0;
    // Opens a web address in the desktop's browser; only absolute http and https addresses get here.
    virtual void openURL(const std::string& address) { (void)address; }
};

// Headless: waits on the clock, reports the screens a test sets and records the addresses opened.
class HeadlessSystemBackend : public virtual SystemBackend {
public:
    HeadlessSystemBackend();
    void waitForEvents(std::optional<Date> deadline) override;
    std::vector<ScreenRecord> screens() const override { return m_screens; }

    // Replaces the attached screens (tests). Posting the change notice is the caller's choice.
    void setScreens(std::vector<ScreenRecord> screens) { m_screens = std::move(screens); }
    // A screen plugged in, last in the list, or unplugged, as a desktop reports it: both post
    // ApplicationDidChangeScreenParametersNotification on the default centre, with no object.
    void attachScreen(ScreenRecord);
    // Detaches the screens with that display number; answers false (and posts nothing) when none has it.
    bool detachScreen(std::uint32_t displayNumber);

    // The addresses opened, in order.
    void openURL(const std::string& address) override { m_openedURLs.push_back(address); }
    const std::vector<std::string>& openedURLs() const { return m_openedURLs; }

private:
    std::vector<ScreenRecord> m_screens;
    std::vector<std::string> m_openedURLs;
};

}
