#pragma once

#include <platform/foundation/Object.h>

#include <memory>
#include <optional>
#include <string>

namespace ns {

inline constexpr const char* AppearanceNameAqua = "NSAppearanceNameAqua";
inline constexpr const char* AppearanceNameVibrantDark = "NSAppearanceNameVibrantDark";
inline constexpr const char* AppearanceNameVibrantLight = "NSAppearanceNameVibrantLight";

// A named look of windows and views. One object per name for the process.
class Appearance final : public Object {
    NS_OBJECT(Appearance, Object)
public:
    // None for a name the platform does not know.
    static std::shared_ptr<Appearance> appearanceNamed(const std::string& name);
    // The appearance in force: vibrant dark where the system has it and the desktop's colour
    // scheme is dark, aqua otherwise.
    static std::shared_ptr<Appearance> currentAppearance();
    // The vibrant-dark name, a weakly linked constant: none on systems that lack it.
    static std::optional<std::string> vibrantDarkName();

    const std::string& name() const { return m_name; }
    std::string description() const override { return "<Appearance: " + m_name + ">"; }

    explicit Appearance(std::string name) : m_name(std::move(name)) { }

private:
    std::string m_name;
};

}
