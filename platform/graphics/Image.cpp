/*
 * Finds PNG files and reads just enough of each to know its size; no pixels are decoded.
 * imageNamed looks up a plain and an @2x file, has imageWithContentsOfFile check each, and joins
 * the results into one image. That image keeps both paths, and pathForScale later picks between
 * them.
 */
#include <platform/foundation/Bundle.h>
#include <platform/foundation/Log.h>
#include <platform/graphics/Image.h>

#include <array>
#include <cstdint>
#include <fstream>

namespace ns {

namespace {

constexpr std::array<unsigned char, 8> kPngSignature = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
// The signature, then the first chunk, which must be IHDR: length, type, width, height.
constexpr std::size_t kHeaderBytes = 8 + 4 + 4 + 4 + 4;

// PNG stores numbers high byte first: 00 00 01 00 is 256. The bytes are widened before the shift,
// as a promoted int shifted by 24 could reach its sign bit.
std::uint32_t bigEndianAt(const std::array<unsigned char, kHeaderBytes>& bytes, std::size_t offset)
{
    return std::uint32_t(bytes[offset]) << 24 | std::uint32_t(bytes[offset + 1]) << 16 | std::uint32_t(bytes[offset + 2]) << 8 | bytes[offset + 3];
}

}

Image::Image(std::filesystem::path path, Size size, std::filesystem::path doubleScalePath)
    : m_path(std::move(path))
    , m_size(size)
    , m_doubleScalePath(std::move(doubleScalePath))
{
}

ImageRef Image::imageNamed(const std::string& name)
{
    auto& bundle = Bundle::mainBundle();
    auto path = bundle.pathForResource(name, "png");
    auto doublePath = bundle.pathForResource(name + "@2x", "png");
    auto single = path ? imageWithContentsOfFile(*path) : nullptr;
    auto twice = doublePath ? imageWithContentsOfFile(*doublePath) : nullptr;
    if (!twice)
        return single;
    // A 64 by 64 @2x file on its own gives a 32 by 32 image, and both paths name that file.
    if (!single)
        return std::make_shared<const Image>(twice->path(), Size { twice->size().width / 2, twice->size().height / 2 }, twice->path());
    // With both files, the plain one alone sets the size.
    return std::make_shared<const Image>(single->path(), single->size(), twice->path());
}

const std::filesystem::path& Image::pathForScale(double scale) const
{
    return scale >= 1.5 && !m_doubleScalePath.empty() ? m_doubleScalePath : m_path;
}

ImageRef Image::imageWithContentsOfFile(const std::filesystem::path& path)
{
    std::array<unsigned char, kHeaderBytes> header {};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log("Could not read the image %@: it cannot be opened", path.string());
        return nullptr;
    }
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    // A file shorter than 24 bytes fails on gcount. The chunk type must be IHDR for offsets 16 and
    // 20 to hold the width and height.
    bool isPng = in.gcount() == std::streamsize(header.size()) && std::equal(kPngSignature.begin(), kPngSignature.end(), header.begin())
        && header[12] == 'I' && header[13] == 'H' && header[14] == 'D' && header[15] == 'R';
    std::uint32_t width = isPng ? bigEndianAt(header, 16) : 0;
    std::uint32_t height = isPng ? bigEndianAt(header, 20) : 0;
    if (width == 0 || height == 0) {
        log("Could not read the image %@: it is not a PNG file", path.string());
        return nullptr;
    }
    return std::make_shared<const Image>(path, Size { double(width), double(height) });
}

std::string Image::description() const
{
    return "<Image " + m_path.filename().string() + " " + std::to_string(int(m_size.width)) + "x" + std::to_string(int(m_size.height)) + ">";
}

}
