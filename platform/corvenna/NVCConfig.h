#pragma once

#include <platform/foundation/Object.h>

#include <string>

// What the application hands the framework at launch.
class NVCConfig final : public ns::Object {
    NS_OBJECT(NVCConfig, ns::Object)
public:
    NVCConfig() = default;

    const std::string& appStoreID() const { return m_appStoreID; }
    void setAppStoreID(std::string identifier) { m_appStoreID = std::move(identifier); }
    // Whether the welcome window offers a run-at-login switch.
    bool showsRunAtLoginButton() const { return m_showsRunAtLoginButton; }
    void setShowsRunAtLoginButton(bool shows) { m_showsRunAtLoginButton = shows; }
    // The state that switch starts in.
    bool appRunsAtLogin() const { return m_appRunsAtLogin; }
    void setAppRunsAtLogin(bool runs) { m_appRunsAtLogin = runs; }

private:
    std::string m_appStoreID;
    bool m_showsRunAtLoginButton = false;
    bool m_appRunsAtLogin = false;
};
