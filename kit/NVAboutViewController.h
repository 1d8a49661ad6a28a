#pragma once

#include <kit/NVViewController.h>

#include <cstdint>
#include <memory>
#include <string>

namespace ns {
class TextField;
}

// The kit's About page: the application's name and version from the main bundle, the current year
// in the copyright line, and four buttons that open the product's pages in the browser.
class NVAboutViewController : public NVViewController {
    NS_MAKEABLE_OBJECT(NVAboutViewController, NVViewController)
public:
    NVAboutViewController();

    // After the base's: fills the labels. A label the file does not connect is skipped.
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
