/*
 * Connects the About page's labels and buttons to the shared label functions. The constructor
 * registers the button actions by name, the loader hands over the labels through
 * setInterfaceReference, and awakeFromNib then fills them, so labels connected later stay unfilled
 * unless the setters are called again.
 */
#include <kit/NVAboutViewController.h>
#include <kit/NVAboutLabels.h>
#include <kit/NVLinkTable.h>

#include <platform/ui/TextField.h>

NVAboutViewController::NVAboutViewController()
{
    // The handler is captured by value because the registered closure outlives this call; the
    // controller is captured as a plain pointer, which adds no ownership cycle. The names, colon
    // included, are what an interface file's actions must match.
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
    // The link table is read at each press, not when the page is set up.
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
    // The address need only last for the call: nv_openAboutLink copies it into a string.
    nv_openAboutLink(address);
}

void NVAboutViewController::setAppNameAndVersion()
{
    nv_fillAboutNameAndVersion(m_appNameLabel, m_appVersionLabel);
}

void NVAboutViewController::setCopyright()
{
    nv_fillAboutCopyright(m_copyrightLabel, year());
}

std::int64_t NVAboutViewController::year() const
{
    return nv_currentYear();
}

bool NVAboutViewController::setInterfaceReference(const std::string& name, const std::shared_ptr<ns::Object>& object)
{
    std::shared_ptr<ns::TextField>* outlet = name == "appNameLabel" ? &m_appNameLabel
        : name == "appVersionLabel"                                ? &m_appVersionLabel
        : name == "copyrightLabel"                                 ? &m_copyrightLabel
                                                                   : nullptr;
    // Names other than the three labels are left to the base class.
    if (!outlet)
        return NVViewController::setInterfaceReference(name, object);
    *outlet = std::dynamic_pointer_cast<ns::TextField>(object);
    // An object that is not a text field leaves the outlet null, even if it was connected before,
    // and reports failure.
    return *outlet != nullptr;
}
