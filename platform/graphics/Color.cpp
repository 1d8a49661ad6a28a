/*
 * Creates colours, reads them in other colour models, and converts them to and from an archive and
 * the Core Graphics and Core Image forms. A space fixes the number and meaning of the components,
 * and the component readers index by it without checking. For this reason the conversions from
 * outside data first compare the count with componentCountOf and return no colour on a mismatch.
 * Hue, saturation and brightness are not stored but computed from red, green and blue at each
 * call.
 */
#include <platform/graphics/Color.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ns {

namespace {

// Components including alpha, or 0 for a value that is no space of ours.
std::size_t componentCountOf(Color::Space space)
{
    // A byte from an archive can be cast to a Space that matches no enumerator; it drops out of
    // the switch to 0, which callers take as a refusal.
    switch (space) {
    case Color::Space::DeviceRGB:
    case Color::Space::CalibratedRGB:
        return 4;
    case Color::Space::CalibratedWhite:
        return 2;
    }
    return 0;
}

const char* nameOf(Color::Space space)
{
    switch (space) {
    case Color::Space::DeviceRGB:
        return "DeviceRGB";
    case Color::Space::CalibratedRGB:
        return "CalibratedRGB";
    case Color::Space::CalibratedWhite:
        return "CalibratedWhite";
    }
    return "Unknown";
}

bool isRGB(Color::Space space)
{
    return space != Color::Space::CalibratedWhite;
}

// The archive: "DWCo", version, space, component count, then each component as a little-endian
// IEEE 754 double. Nothing follows the components.
constexpr std::array<std::uint8_t, 4> kArchiveMagic = { 'D', 'W', 'C', 'o' };
constexpr std::uint8_t kArchiveVersion = 1;
// Four magic bytes plus version, space and count make 7, so an RGB archive has 7 + 4 * 8 = 39
// bytes and a grey one 7 + 2 * 8 = 23.
constexpr std::size_t kArchiveHeaderSize = kArchiveMagic.size() + 3;

struct HSB {
    double hue;
    double saturation;
    double brightness;
};

HSB hsbOf(double r, double g, double b)
{
    double maximum = std::max({ r, g, b });
    double minimum = std::min({ r, g, b });
    double delta = maximum - minimum;
    // Black has no defined saturation; 0 avoids dividing by zero.
    HSB result { 0, maximum == 0 ? 0 : delta / maximum, maximum };
    // A grey keeps hue 0, and the divisions by delta below are never reached with 0.
    if (delta <= 0)
        return result;
    double hue;
    // Hue is counted in sixths of the circle, from red at 0, green at 2 and blue at 4. Between
    // magenta and red it comes out negative: (1, 0, 0.5) gives -0.5, then -0.083 after the
    // division, and 0.917 once wrapped.
    if (maximum == r)
        hue = (g - b) / delta;
    else if (maximum == g)
        hue = 2 + (b - r) / delta;
    else
        hue = 4 + (r - g) / delta;
    hue /= 6;
    if (hue < 0)
        hue += 1;
    result.hue = hue;
    return result;
}

}

// Takes the components as they come. Their number must fit the space, four for RGB and two for
// white, because the readers rely on it.
Color::Color(Space space, std::vector<double> components)
    : m_space(space)
    , m_components(std::move(components))
{
}

ColorRef Color::deviceRGB(double red, double green, double blue, double alpha)
{
    return std::make_shared<const Color>(Space::DeviceRGB, std::vector { red, green, blue, alpha });
}

ColorRef Color::calibratedRGB(double red, double green, double blue, double alpha)
{
    return std::make_shared<const Color>(Space::CalibratedRGB, std::vector { red, green, blue, alpha });
}

ColorRef Color::calibratedWhite(double white, double alpha)
{
    return std::make_shared<const Color>(Space::CalibratedWhite, std::vector { white, alpha });
}

ColorRef Color::calibratedHSB(double hue, double saturation, double brightness, double alpha)
{
    // Hue goes round: 1 is red again, as 0 is.
    double h = std::isfinite(hue) ? hue - std::floor(hue) : 0;
    double sector = h * 6;
    // The remainder matters when a tiny negative hue such as -1e-20 rounds to exactly 1 above:
    // sector 6 becomes 0, which is red.
    int index = static_cast<int>(sector) % 6;
    // Within a sector one channel stays at v, one at p, and the third falls (q) or rises (t) with
    // f. Hue 0.25 at full saturation and brightness gives sector 1.5, index 1, f 0.5 and so (0.5,
    // 1, 0).
    double f = sector - std::floor(sector);
    double v = brightness;
    double p = v * (1 - saturation);
    double q = v * (1 - saturation * f);
    double t = v * (1 - saturation * (1 - f));
    switch (index) {
    case 0:
        return calibratedRGB(v, t, p, alpha);
    case 1:
        return calibratedRGB(q, v, p, alpha);
    case 2:
        return calibratedRGB(p, v, t, alpha);
    case 3:
        return calibratedRGB(p, q, v, alpha);
    case 4:
        return calibratedRGB(t, p, v, alpha);
    default:
        return calibratedRGB(v, p, q, alpha);
    }
}

double Color::redComponent() const
{
    // No test of the space is needed: the first component is the red or the white.
    return m_components[0];
}

double Color::greenComponent() const
{
    return isRGB(m_space) ? m_components[1] : m_components[0];
}

double Color::blueComponent() const
{
    return isRGB(m_space) ? m_components[2] : m_components[0];
}

double Color::whiteComponent() const
{
    if (isRGB(m_space))
        return (m_components[0] + m_components[1] + m_components[2]) / 3;
    return m_components[0];
}

double Color::hueComponent() const
{
    return hsbOf(redComponent(), greenComponent(), blueComponent()).hue;
}

double Color::saturationComponent() const
{
    return hsbOf(redComponent(), greenComponent(), blueComponent()).saturation;
}

double Color::brightnessComponent() const
{
    return hsbOf(redComponent(), greenComponent(), blueComponent()).brightness;
}

ColorRef Color::colorWithAlphaComponent(double alpha) const
{
    // Works on a copy since colours are shared. The result is a new object even when alpha is
    // unchanged, which counts where colours are compared by identity.
    auto components = m_components;
    components.back() = alpha;
    return std::make_shared<const Color>(m_space, std::move(components));
}

std::string Color::description() const
{
    std::string text = nameOf(m_space);
    for (double component : m_components) {
        char buffer[32];
        // Six significant digits, for reading only; a half-white opaque grey gives
        // "CalibratedWhite 0.5 1".
        std::snprintf(buffer, sizeof buffer, " %g", component);
        text += buffer;
    }
    return text;
}

Data archiveColor(const Color& color)
{
    Data data(kArchiveMagic.begin(), kArchiveMagic.end());
    data.push_back(kArchiveVersion);
    data.push_back(static_cast<std::uint8_t>(color.colorSpace()));
    data.push_back(static_cast<std::uint8_t>(color.numberOfComponents()));
    for (double component : color.components()) {
        // Shifting the bits out lowest byte first gives the same archive whatever the machine's
        // byte order. 1.0 is written as six zero bytes, then F0 and 3F.
        auto bits = std::bit_cast<std::uint64_t>(component);
        for (int i = 0; i < 8; ++i)
            data.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    return data;
}

ColorRef unarchiveColor(const Data& data)
{
    // The size test comes first, so that the magic and bytes 4 to 6 can be read.
    if (data.size() < kArchiveHeaderSize || !std::equal(kArchiveMagic.begin(), kArchiveMagic.end(), data.begin()))
        return nullptr;
    if (data[4] != kArchiveVersion)
        return nullptr;
    auto space = static_cast<Color::Space>(data[5]);
    std::size_t count = componentCountOf(space);
    // The stored count must agree with the space, and the length must match exactly; both
    // truncated data and trailing bytes are refused. The loop below can then index without checks.
    if (count == 0 || data[6] != count || data.size() != kArchiveHeaderSize + 8 * count)
        return nullptr;
    std::vector<double> components;
    for (std::size_t c = 0; c < count; ++c) {
        std::uint64_t bits = 0;
        // Widened before the shift, as a byte promoted to int could not be shifted by up to 56
        // bits.
        for (std::size_t i = 0; i < 8; ++i)
            bits |= std::uint64_t(data[kArchiveHeaderSize + 8 * c + i]) << (8 * i);
        double component = std::bit_cast<double>(bits);
        // One NaN or infinity rejects the whole colour.
        if (!std::isfinite(component))
            return nullptr;
        components.push_back(component);
    }
    return std::make_shared<const Color>(space, std::move(components));
}

CGColor cgColorOf(const Color& color)
{
    return { color.colorSpace(), color.components() };
}

ColorRef colorWithCGColor(const CGColor& cg)
{
    std::size_t count = componentCountOf(cg.space);
    if (count == 0 || cg.components.size() != count)
        return nullptr;
    return std::make_shared<const Color>(cg.space, cg.components);
}

std::optional<CIColor> CIColor::colorWithCGColor(const CGColor& cg)
{
    std::size_t count = componentCountOf(cg.space);
    if (count == 0 || cg.components.size() != count)
        return std::nullopt;
    const auto& c = cg.components;
    if (isRGB(cg.space))
        return CIColor { c[0], c[1], c[2], c[3] };
    // A grey is spread over the three channels: (0.5, 1) becomes (0.5, 0.5, 0.5, 1).
    return CIColor { c[0], c[0], c[0], c[1] };
}

ColorRef colorWithCIColor(const CIColor& ci)
{
    // A CIColor does not carry its source space, so a calibrated colour sent this way comes back
    // as device RGB and is no longer isEqual to the original.
    return Color::deviceRGB(ci.red, ci.green, ci.blue, ci.alpha);
}

}
