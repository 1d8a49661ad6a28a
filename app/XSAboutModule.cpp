/*
 * Connects the About page's labels and buttons to the kit's shared About helpers. The constructor
 * registers the button actions by name; as the interface file loads, setInterfaceReference takes
 * in the labels, and awakeFromNib then fills them. Each button handler picks one address from
 * NVLinkTable and passes it to openURL, the single way out to the kit's link opener.
 */
#include <app/XSAboutModule.h>

#include <kit/NVAboutLabels.h>
#include <kit/NVLinkTable.h>

#include <platform/ui/Button.h>
#include <platform/ui/TextField.h>

XSAboutModule::XSAboutModule()
{
    // The interface file creates these classes by name, so they must be linked in and registered
    // before it loads.
    static_cast<void>(ns::TextField::staticClassInfo());
    static_cast<void>(ns::Button::staticClassInfo());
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
    // The labels must be connected by now, which is why this is not done in the constructor.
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
    nv_openAboutLink(address);
}

void XSAboutModule::setAppNameAndVersion()
{
    nv_fillAboutNameAndVersion(m_appNameLabel, m_appVersionLabel);
}

void XSAboutModule::setCopyright()
{
    nv_fillAboutCopyright(m_copyrightLabel, year());
}

std::int64_t XSAboutModule::year() const
{
    return nv_currentYear();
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
