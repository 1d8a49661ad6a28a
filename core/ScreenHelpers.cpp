/*
 * Looks up what the system knows about a screen's display: the device description gives the
 * display number, and that number opens the display information from which the identifier and the
 * name are taken.
 */
#include <core/ScreenHelpers.h>

namespace {

std::optional<std::uint32_t> displayNumberOf(const ns::Screen& screen)
{
    auto description = screen.deviceDescription();
    auto it = description.find(ns::ScreenNumberKey);
    if (it == description.end() || !it->second.isNumber())
        return std::nullopt;
    return static_cast<std::uint32_t>(it->second.integerValue());
}

}

std::int64_t nv_uid(const ns::Screen& screen)
{
    auto number = displayNumberOf(screen);
    if (!number)
        return -1;
    auto info = ns::displayInfoDictionary(*number, 0);
    // Bitwise OR, so ids 6 and 3 give 7; a display with neither id gives 0, not -1.
    return info.productID.value_or(0) | info.vendorID.value_or(0);
}

std::optional<std::string> nv_screenName(const ns::Screen& screen)
{
    auto number = displayNumberOf(screen);
    if (!number)
        return std::nullopt;
    auto info = ns::displayInfoDictionary(*number, ns::DisplayOnlyPreferredName);
    if (!info.productNames || info.productNames->empty())
        return std::nullopt;
    return info.productNames->front().second;
}
