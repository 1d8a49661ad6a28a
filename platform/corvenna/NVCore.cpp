#include <platform/corvenna/NVCConfig.h>
#include <platform/corvenna/NVCWelcomeNotifications.h>
#include <platform/corvenna/NVCore.h>

const NVCWelcomeNotificationNames NVCWelcomeNotifications {
    "NVCWelcomeWindowDidOpenNotification",
    "NVCWelcomeWindowDidCloseNotification",
    "NVCWelcomeWindowWillShowNextPageNotification",
    "NVCWelcomeWindowDidToggleRunAtLoginNotification",
};

std::shared_ptr<NVCore> NVCore::sharedInstance()
{
    static const auto core = std::make_shared<NVCore>();
    return core;
}

void NVCore::applicationDidLaunchWithConfig(const std::shared_ptr<NVCConfig>& config)
{
    m_config = config;
}

bool NVCore::canShowMainWindow() const
{
    return true;
}

void NVCore::showWindow()
{
}

void NVCore::showAnyVisibleWindows()
{
}

void NVCore::rateApp()
{
}
