#pragma once

#include <platform/Geometry.h>
#include <platform/Object.h>

#include <filesystem>
#include <memory>
#include <string>

namespace ns {

class Image;
using ImageRef = std::shared_ptr<const Image>;

// How drawn pixels combine with those already there (the platform's compositing operations).
enum class CompositingOperation {
    Copy = 1,
    SourceOver = 2,
};

// A PNG picture. Headless code knows only its file and its size in points (one point a pixel, read
// from the PNG header); the pixels are read where a painter draws it.
class Image final : public Object {
    NS_OBJECT(Image, Object)
public:
    // `name`.png from the main bundle's resources, or none when there is no such readable PNG.
    static ImageRef imageNamed(const std::string& name);
    // None, with a log line, when the file is missing or is no PNG.
    static ImageRef imageWithContentsOfFile(const std::filesystem::path&);

    const std::filesystem::path& path() const { return m_path; }
    Size size() const { return m_size; }
    std::string description() const override;

    Image(std::filesystem::path, Size);

private:
    std::filesystem::path m_path;
    Size m_size;
};

}
