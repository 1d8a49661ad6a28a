#include <platform/ui/Appearance.h>

#include <map>

namespace ns {

std::shared_ptr<Appearance> Appearance::appearanceNamed(const std::string& name)
{
    static const std::map<std::string, std::shared_ptr<Appearance>> named = [] {
        std::map<std::string, std::shared_ptr<Appearance>> m;
        for (auto n : { AppearanceNameAqua, AppearanceNameVibrantDark, AppearanceNameVibrantLight })
            m.emplace(n, std::make_shared<Appearance>(n));
        return m;
    }();
    auto it = named.find(name);
    return it == named.end() ? nullptr : it->second;
}

}
