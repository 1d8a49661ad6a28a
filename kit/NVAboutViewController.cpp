#include <kit/NVAboutViewController.h>
#include <kit/NVLinkTable.h>

#include <platform/Bundle.h>
#include <platform/Calendar.h>
#include <platform/Log.h>
#include <platform/ui/TextField.h>
#include <platform/ui/Workspace.h>

namespace {

constexpr const char* kVersionFormat = "Version %@";
constexpr std::string_view kYearPlaceholder = "CURRENT_YEAR";

}

NVAboutViewController::NVAboutViewController()
{
    auto on = [this](const char* action, void (NVAboutViewController::*handler)(const std::shared_ptr<ns::Object>&)) {
        registerAction(action, [this, handler](const std::shared_ptr<ns::Object>& sender) { (this->*handler)(sender); });
    };
    on("faqButtonPressed:", &NVAboutViewController::faqButtonPressed);
    on("fanButtonPressed:", &NVAboutViewController::fanButtonPressed);
    on("twitterButtonPressed:", &NVAboutViewController::twitterButtonPressed);
    on("norvaleButtonPressed:", &NVAboutViewController::norvaleButtonPressed);
}

void NVAboutViewController::awakeFromNib()
{
    NVViewController::awakeFromNib();
    setAppNameAndVersion();
    setCopyright();
}

void NVAboutViewController::faqButtonPressed(const std::shared_ptr<ns::Object>&)
{
    openURL(NVLinkTable::links().supportURL);
}

void NVAboutViewController::fanButtonPressed(const std::shared_ptr<ns::Object>&)
{
    openURL(NVLinkTable::links().socialURL);
}

void NVAboutViewController::twitterButtonPressed(const std::shared_ptr<ns::Object>&)
{
    openURL(NVLinkTable::links().microblogURL);
}

void NVAboutViewController::norvaleButtonPressed(const std::shared_ptr<ns::Object>&)
{
    openURL(NVLinkTable::links().websiteURL);
}

void NVAboutViewController::openURL(std::string_view address)
{
    ns::Workspace::sharedWorkspace()->openURL(std::string(address));
}

void NVAboutViewController::setAppNameAndVersion()
{
    auto& bundle = ns::Bundle::mainBundle();
    if (m_appNameLabel) {
        auto name = bundle.objectForInfoDictionaryKey("CFBundleName");
        m_appNameLabel->setStringValue(name.string() ? *name.string() : std::string());
    }
    if (m_appVersionLabel)
        m_appVersionLabel->setStringValue(ns::format(kVersionFormat, { bundle.objectForInfoDictionaryKey("CFBundleShortVersionString") }));
}

void NVAboutViewController::setCopyright()
{
    if (!m_copyrightLabel)
        return;
    std::string text = m_copyrightLabel->stringValue();
    std::string yearText = ns::format("%ld", { year() });
    for (auto at = text.find(kYearPlaceholder); at != std::string::npos; at = text.find(kYearPlaceholder, at + yearText.size()))
        text.replace(at, kYearPlaceholder.size(), yearText);
    m_copyrightLabel->setStringValue(text);
}

std::int64_t NVAboutViewController::year() const
{
    return ns::Calendar::current().components(ns::Date::now()).year;
}

bool NVAboutViewController::setInterfaceReference(const std::string& name, const std::shared_ptr<ns::Object>& object)
{
    std::shared_ptr<ns::TextField>* outlet = name == "appNameLabel" ? &m_appNameLabel
        : name == "appVersionLabel"                                ? &m_appVersionLabel
        : name == "copyrightLabel"                                 ? &m_copyrightLabel
                                                                   : nullptr;
    if (!outlet)
        return NVViewController::setInterfaceReference(name, object);
    *outlet = std::dynamic_pointer_cast<ns::TextField>(object);
    return *outlet != nullptr;
}
