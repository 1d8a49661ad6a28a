#include <core/ColorUtilities.h>
#include <core/XSUserDefaults.h>

#include <platform/foundation/Calendar.h>
#include <platform/foundation/LoginItems.h>
#include <platform/foundation/Log.h>
#include <platform/foundation/UserDefaults.h>

namespace {

constexpr const char* StartAtLoginKey = "startAtLogin";
constexpr const char* TintColorKey = "tintColor";
constexpr const char* ColorOptionKey = "colorOption";
constexpr int DefaultColorIndex = 4;
constexpr std::int64_t LastColorOption = 7;
constexpr const char* kAutostartTurnedOff = "Start at login is off: the desktop has turned the autostart entry %@ off";
constexpr const char* kAutostartRemoved = "Start at login is off: the autostart entry %@ has been removed";

}

ns::Dictionary XSUserDefaults::setupDefaults()
{
    auto& calendar = ns::Calendar::current();
    return {
        { "showIconInDock", false },
        { "isEnabled", true },
        // Registered as a single-precision number, so it reads back as 0.20000000298023224.
        { "alphaValue", static_cast<double>(0.2f) },
        { ColorOptionKey, DefaultColorIndex },
        { TintColorKey, ns::archiveColor(*nv_defaultColors()[DefaultColorIndex]) },
        { "startTime", calendar.dateFrom(0, 0, 0, 8, 0, 0) },
        { "endTime", calendar.dateFrom(0, 0, 0, 17, 0, 0) },
        { "screenUID", -1 },
    };
}

void XSUserDefaults::didPrepare()
{
    // NOTE: the in-memory flag is still NO, so a stored YES is written again and the helper enabled
    // again at every start, unless the desktop has turned the entry off or deleted it since: then
    // start at login is off, and the entry stays as the desktop left it.
    bool startAtLogin = settingValue<bool>(StartAtLoginKey);
    if (auto state = ns::loginItemState(HelperBundleIdentifier); startAtLogin && state != ns::LoginItemState::Enabled) {
        ns::log(state == ns::LoginItemState::Missing ? kAutostartRemoved : kAutostartTurnedOff, ns::loginItemPath(HelperBundleIdentifier).string());
        store().setBool(StartAtLoginKey, false);
        startAtLogin = false;
    }
    setStartAtLogin(startAtLogin);

    auto stored = store().objectForKey(TintColorKey);
    ns::ColorRef color;
    if (auto data = stored.data())
        color = ns::unarchiveColor(*data);
    if (!color) {
        ns::log("Warning: the setting \"%@\" does not hold a colour; using the default tint", TintColorKey);
        if (auto data = registeredValue(TintColorKey).data())
            color = ns::unarchiveColor(*data);
    }
    setTintColor(color);
}

std::int64_t XSUserDefaults::colorOption() const
{
    auto option = settingValue<std::int64_t>(ColorOptionKey);
    // Kept as stored: an option out of range selects no swatch.
    if (option < 0 || option > LastColorOption)
        reportWrongKind(ColorOptionKey, store().objectForKey(ColorOptionKey), "an integer from 0 to 7", "no colour swatch is selected");
    return option;
}

void XSUserDefaults::setTintColor(const ns::ColorRef& color)
{
    m_tintColor = color;
    if (color)
        store().setObject(TintColorKey, ns::archiveColor(*color));
    else
        store().removeObjectForKey(TintColorKey);
}

void XSUserDefaults::setStartAtLogin(bool flag)
{
    if (flag == m_startAtLogin)
        return;
    m_startAtLogin = flag;
    store().setBool(StartAtLoginKey, flag);
    if (!ns::setLoginItemEnabled(HelperBundleIdentifier, flag))
        ns::log("DEBUG: Could not %@ %@ to the login items", flag ? "add" : "remove", HelperBundleIdentifier);
}

ns::Value XSUserDefaults::valueForKey(const std::string& key) const
{
    if (key == TintColorKey)
        return ns::Value(m_tintColor);
    if (key == StartAtLoginKey)
        return m_startAtLogin;
    return XSSettingsStore::valueForKey(key);
}
