/*
 * Fills the labels of an about page from the main bundle's information and the calendar, and opens
 * its links. The functions keep no state, so either page can call them in any order.
 */
#include <kit/NVAboutLabels.h>

#include <platform/foundation/Bundle.h>
#include <platform/foundation/Calendar.h>
#include <platform/foundation/Log.h>
#include <platform/ui/TextField.h>
#include <platform/ui/Workspace.h>

#include <string>

namespace {

constexpr const char* kVersionFormat = "Version %@";
constexpr std::string_view kYearPlaceholder = "CURRENT_YEAR";

}

void nv_fillAboutNameAndVersion(const std::shared_ptr<ns::TextField>& name, const std::shared_ptr<ns::TextField>& version)
{
    auto& bundle = ns::Bundle::mainBundle();
    if (name) {
        // A missing name, or one that is not a string, empties the label.
        auto value = bundle.objectForInfoDictionaryKey("CFBundleName");
        name->setStringValue(value.string() ? *value.string() : std::string());
    }
    if (version)
        version->setStringValue(ns::format(kVersionFormat, { bundle.objectForInfoDictionaryKey("CFBundleShortVersionString") }));
}

void nv_fillAboutCopyright(const std::shared_ptr<ns::TextField>& copyright, std::int64_t year)
{
    if (!copyright)
        return;
    std::string text = copyright->stringValue();
    std::string yearText = ns::format("%ld", { year });
    for (auto at = text.find(kYearPlaceholder); at != std::string::npos; at = text.find(kYearPlaceholder, at + yearText.size()))
        text.replace(at, kYearPlaceholder.size(), yearText);
    copyright->setStringValue(text);
}

std::int64_t nv_currentYear()
{
    return ns::Calendar::current().components(ns::Date::now()).year;
}

void nv_openAboutLink(std::string_view address)
{
    ns::Workspace::sharedWorkspace()->openURL(std::string(address));
}
