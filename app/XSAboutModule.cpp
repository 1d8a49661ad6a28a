#include <app/XSAboutModule.h>

#include <kit/NVLinkTable.h>

#include <platform/Bundle.h>
#include <platform/Calendar.h>
#include <platform/Log.h>
#include <platform/graphics/Image.h>
#include <platform/ui/Button.h>
#include <platform/ui/TextField.h>
#include <platform/ui/Workspace.h>

namespace {

constexpr const char* kVersionFormat = "Version %@";
constexpr std::string_view kYearPlaceholder = "CURRENT_YEAR";

}

XSAboutModule::XSAboutModule()
{
    static_cast<void>(ns::TextField::staticClassInfo());
    static_cast<void>(ns::Button::staticClassInfo());
    setModuleImage(ns::Image::imageNamed("module-about"));
    auto on = [this](const char* action, void (XSAboutModule::*handler)(const std::shared_ptr<ns::Object>&)) {
        registerAction(action, [this, handler](const std::shared_ptr<ns::Object>& sender) { (this->*handler)(sender); });
    };
    on("faqButtonPressed:", &XSAboutModule::faqButtonPressed);
    on("fanButtonPressed:", &XSAboutModule::fanButtonPressed);
    on("twitterButtonPressed:", &XSAboutModule::twitterButtonPressed);
    on("norvaleButtonPressed:", &XSAboutModule::norvaleButtonPressed);
}

void XSAboutModule::awakeFromNib()
{
    NVModuleViewController::awakeFromNib();
    setAppNameAndVersion();
    setCopyright();
}

void XSAboutModule::faqButtonPressed(const std::shared_ptr<ns::Object>&)
{
    openURL(NVLinkTable::links().supportURL);
}

void XSAboutModule::fanButtonPressed(const std::shared_ptr<ns::Object>&)
{
    openURL(NVLinkTable::links().socialURL);
}

void XSAboutModule::twitterButtonPressed(const std::shared_ptr<ns::Object>&)
{
    openURL(NVLinkTable::links().microblogURL);
}

void XSAboutModule::norvaleButtonPressed(const std::shared_ptr<ns::Object>&)
{
    openURL(NVLinkTable::links().websiteURL);
}

void XSAboutModule::openURL(std::string_view address)
{
    ns::Workspace::sharedWorkspace()->openURL(std::string(address));
}

void XSAboutModule::setAppNameAndVersion()
{
    auto& bundle = ns::Bundle::mainBundle();
    if (m_appNameLabel) {
        auto name = bundle.objectForInfoDictionaryKey("CFBundleName");
        m_appNameLabel->setStringValue(name.string() ? *name.string() : std::string());
    }
    if (m_appVersionLabel)
        m_appVersionLabel->setStringValue(ns::format(kVersionFormat, { bundle.objectForInfoDictionaryKey("CFBundleShortVersionString") }));
}

void XSAboutModule::setCopyright()
{
    if (!m_copyrightLabel)
        return;
    std::string text = m_copyrightLabel->stringValue();
    std::string yearText = ns::format("%ld", { year() });
    for (auto at = text.find(kYearPlaceholder); at != std::string::npos; at = text.find(kYearPlaceholder, at + yearText.size()))
        text.replace(at, kYearPlaceholder.size(), yearText);
    m_copyrightLabel->setStringValue(text);
}

std::int64_t XSAboutModule::year() const
{
    return ns::Calendar::current().components(ns::Date::now()).year;
}

bool XSAboutModule::setInterfaceReference(const std::string& name, const std::shared_ptr<ns::Object>& object)
{
    std::shared_ptr<ns::TextField>* outlet = name == "appNameLabel" ? &m_appNameLabel
        : name == "appVersionLabel"                                ? &m_appVersionLabel
        : name == "copyrightLabel"                                 ? &m_copyrightLabel
                                                                   : nullptr;
    if (!outlet)
        return NVModuleViewController::setInterfaceReference(name, object);
    *outlet = std::dynamic_pointer_cast<ns::TextField>(object);
    return *outlet != nullptr;
}
