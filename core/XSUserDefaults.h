#pragma once

#include <core/XSSettingsStore.h>

#include <platform/graphics/Color.h>

// The program's settings. Every setting is stored under its own name in the user's domain and can
// be observed by that key; tintColor and startAtLogin are kept by this class itself and their
// setters announce nothing.
class XSUserDefaults final : public XSSettingsStore {
    NS_OBJECT(XSUserDefaults, XSSettingsStore)
public:
    static std::shared_ptr<XSUserDefaults> standardUserDefaults() { return instanceOf<XSUserDefaults>(); }

    XS_SETTING(bool, isEnabled, setIsEnabled)
    bool startAtLogin() const { return m_startAtLogin; }
    void setStartAtLogin(bool);
    XS_SETTING(bool, showIconInDock, setShowIconInDock)
    XS_SETTING(bool, hideWindowOnStartup, setHideWindowOnStartup)
    // 0 to 6 name a preset colour, 7 a colour of the user's own; any other value selects none.
    std::int64_t colorOption() const;
    void setColorOption(const std::int64_t& option) { setSettingValue<std::int64_t>("colorOption", option); }
    ns::ColorRef tintColor() const { return m_tintColor; }
    void setTintColor(const ns::ColorRef&);
    XS_FRACTION_SETTING(alphaValue, setAlphaValue)
    XS_SETTING(bool, scheduleEnabled, setScheduleEnabled)
    XS_TIME_SETTING(startTime, setStartTime)
    XS_TIME_SETTING(endTime, setEndTime)
    XS_SETTING(std::int64_t, screenUID, setScreenUID)

    // The login-item helper that start at login enables.
    static constexpr const char* HelperBundleIdentifier = "com.norvale.duskwardhelper";

    ns::Value valueForKey(const std::string& key) const override;

protected:
    ns::Dictionary setupDefaults() override;
    void didPrepare() override;

private:
    bool m_startAtLogin = false;
    ns::ColorRef m_tintColor;
};
