#pragma once

#include <kit/NVModuleViewController.h>

#include <cstdint>
#include <memory>
#include <string_view>

namespace ns {
class TextField;
}

// The About page: the kit About page's labels and link buttons on a module of the main window.
class XSAboutModule : public NVModuleViewController {
    NS_MAKEABLE_OBJECT(XSAboutModule, NVModuleViewController)
public:
    XSAboutModule();

    std::string moduleTitle() const override { return "About"; }
    bool moduleIsResizable() const override { return false; }

    // After the module base's: fills the labels, once per load of the file.
    void awakeFromNib() override;

    void faqButtonPressed(const std::shared_ptr<ns::Object>& sender);
    void fanButtonPressed(const std::shared_ptr<ns::Object>& sender);
    void twitterButtonPressed(const std::shared_ptr<ns::Object>& sender);
    void norvaleButtonPressed(const std::shared_ptr<ns::Object>& sender);
    void openURL(std::string_view address);

    void setAppNameAndVersion();
    // Every "CURRENT_YEAR" of the label's text becomes the current year.
    void setCopyright();
    std::int64_t year() const;

    const std::shared_ptr<ns::TextField>& appNameLabel() const { return m_appNameLabel; }
    const std::shared_ptr<ns::TextField>& appVersionLabel() const { return m_appVersionLabel; }
    const std::shared_ptr<ns::TextField>& copyrightLabel() const { return m_copyrightLabel; }

    bool setInterfaceReference(const std::string& name, const std::shared_ptr<ns::Object>& object) override;

private:
    std::shared_ptr<ns::TextField> m_appNameLabel;
    std::shared_ptr<ns::TextField> m_appVersionLabel;
    std::shared_ptr<ns::TextField> m_copyrightLabel;
};
