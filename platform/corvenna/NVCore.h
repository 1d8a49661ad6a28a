#pragma once

#include <platform/Object.h>

#include <memory>

class NVCConfig;

// The framework's one shared object: it decides when its welcome window comes first, shows it,
// and lets the user rate the product.
class NVCore final : public ns::Object {
    NS_OBJECT(NVCore, ns::Object)
public:
    static std::shared_ptr<NVCore> sharedInstance();

    void applicationDidLaunchWithConfig(const std::shared_ptr<NVCConfig>& config);
    // False while the welcome window must come first.
    bool canShowMainWindow() const;
    void showWindow();
    void showAnyVisibleWindows();
    void rateApp();

    NVCore() = default;

private:
    std::shared_ptr<NVCConfig> m_config;
};
