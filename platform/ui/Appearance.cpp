/*
 * Keeps one shared object per appearance name and picks the one in force from two facts: whether
 * the system has the vibrant-dark name, and whether the backend reports a dark scheme.
 */
#include <platform/ui/Backend.h>
#include <platform/foundation/System.h>
#include <platform/ui/Appearance.h>

#include <map>

namespace ns {

std::shared_ptr<Appearance> Appearance::appearanceNamed(const std::string& name)
{
    // Built on the first call and constant afterwards, so asking twice for a name gives the same
    // pointer.
    static const std::map<std::string, std::shared_ptr<Appearance>> named = [] {
        std::map<std::string, std::shared_ptr<Appearance>> m;
        for (auto n : { AppearanceNameAqua, AppearanceNameVibrantDark, AppearanceNameVibrantLight })
            m.emplace(n, std::make_shared<Appearance>(n));
        return m;
    }();
    auto it = named.find(name);
    return it == named.end() ? nullptr : it->second;
}

std::shared_ptr<Appearance> Appearance::currentAppearance()
{
    // The name is tested first, so Backend::current(), which may install a backend, is not called
    // where the name is missing.
    bool dark = vibrantDarkName() && Backend::current().prefersDarkAppearance();
    return appearanceNamed(dark ? AppearanceNameVibrantDark : AppearanceNameAqua);
}

std::optional<std::string> Appearance::vibrantDarkName()
{
    if (!System::symbolExists(AppearanceNameVibrantDark))
        return std::nullopt;
    return std::string(AppearanceNameVibrantDark);
}

}
