#pragma once

#include <platform/foundation/Object.h>
#include <platform/foundation/SystemBackend.h>

#include <memory>
#include <vector>

namespace ns {

// The key of the display number in a screen's device description.
inline constexpr const char* ScreenNumberKey = "NSScreenNumber";

// Display information record keys, and the option that keeps only the preferred name.
inline constexpr const char* DisplayProductIDKey = "DisplayProductID";
inline constexpr const char* DisplayVendorIDKey = "DisplayVendorID";
inline constexpr const char* DisplayProductNameKey = "DisplayProductName";
inline constexpr unsigned DisplayOnlyPreferredName = 0x200;

// An attached screen, as the backend reports it.
class Screen final : public Object {
    NS_OBJECT(Screen, Object)
public:
    // The attached screens in the platform's order, made afresh from the backend's report.
    static std::vector<std::shared_ptr<Screen>> screens();
    // The screen with the menu bar: the first of the list; none when no screen is attached.
    static std::shared_ptr<Screen> mainScreen();

    Rect frame() const { return m_record.frame; }
    // The part of the frame that the desktop's panels leave to windows.
    Rect visibleFrame() const { return m_record.visibleFrame.value_or(m_record.frame); }
    // Holds "NSScreenNumber" when the screen has a display number.
    Dictionary deviceDescription() const;

    explicit Screen(ScreenRecord record) : m_record(std::move(record)) { }

private:
    ScreenRecord m_record;
};

// The display information record of a display number: "DisplayProductID", "DisplayVendorID" and
// "DisplayProductName" (localisation to name). With DisplayOnlyPreferredName only the preferred
// localisation of the name is kept. A known display always has the name list, empty when the
// display gave no name; an unknown display gives an empty record.
struct DisplayInfoDictionary {
    std::optional<std::int64_t> productID;
    std::optional<std::int64_t> vendorID;
    std::optional<std::vector<std::pair<std::string, std::string>>> productNames;
};
DisplayInfoDictionary displayInfoDictionary(std::uint32_t displayNumber, unsigned options);

}
