#pragma once

#include <platform/foundation/Object.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ns {

class Color;
using ColorRef = std::shared_ptr<const Color>;

// A colour in one of the platform's colour spaces. Colours are immutable and shared; some
// behaviour compares them by identity, so a copy is a new object only where the code makes one.
class Color final : public Object {
    NS_OBJECT(Color, Object)
public:
    enum class Space : std::uint8_t {
        DeviceRGB = 1,
        CalibratedRGB = 2,
        CalibratedWhite = 3,
    };

    static ColorRef deviceRGB(double red, double green, double blue, double alpha);
    static ColorRef calibratedRGB(double red, double green, double blue, double alpha);
    static ColorRef calibratedWhite(double white, double alpha);
    // Hue, saturation and brightness 0 to 1; the colour is in calibrated RGB.
    static ColorRef calibratedHSB(double hue, double saturation, double brightness, double alpha);

    Space colorSpace() const { return m_space; }
    // The components including alpha, last: (r, g, b, a) or (w, a).
    const std::vector<double>& components() const { return m_components; }
    std::size_t numberOfComponents() const { return m_components.size(); }

    // The components of a grey read as red, green and blue alike; the white of an RGB colour is
    // the mean of the three.
    double redComponent() const;
    double greenComponent() const;
    double blueComponent() const;
    double whiteComponent() const;
    double alphaComponent() const { return m_components.back(); }
    double hueComponent() const;
    double saturationComponent() const;
    double brightnessComponent() const;

    ColorRef colorWithAlphaComponent(double alpha) const;
    // Same space and the same components.
    bool isEqual(const Color& other) const { return m_space == other.m_space && m_components == other.m_components; }

    std::string description() const override;

    Color(Space, std::vector<double> components);

private:
    Space m_space;
    std::vector<double> m_components;
};

// The colour archive: a small versioned binary form of a colour (its space and its components as
// doubles). Damaged or foreign data unarchives to no colour.
Data archiveColor(const Color&);
ColorRef unarchiveColor(const Data&);

// A Core Graphics colour: a colour space and its components, alpha last.
struct CGColor {
    Color::Space space = Color::Space::DeviceRGB;
    std::vector<double> components;
    friend bool operator==(const CGColor&, const CGColor&) = default;
};

CGColor cgColorOf(const Color&);
// The platform colour for a Core Graphics colour (what newer systems offer directly); none when the
// number of components does not fit the space.
ColorRef colorWithCGColor(const CGColor&);

// A Core Image colour: red, green, blue and alpha, whatever the space it was made from. Older
// systems reach a platform colour from a Core Graphics one only through it.
struct CIColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    // None when the number of components does not fit the space.
    static std::optional<CIColor> colorWithCGColor(const CGColor&);
    friend bool operator==(const CIColor&, const CIColor&) = default;
};
// A device RGB colour.
ColorRef colorWithCIColor(const CIColor&);

}
