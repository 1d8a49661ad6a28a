#pragma once

#include <platform/foundation/Geometry.h>
#include <platform/foundation/Object.h>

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
// from the PNG header); the pixels are read where a painter draws it. A named image may also have
// a file of twice the pixels for screens of two device pixels a point.
class Image final : public Object {
    NS_OBJECT(Image, Object)
public:
    // `name`.png from the main bundle's resources, with `name`@2x.png beside it when there is one
    // (alone, the 2x file gives the image at half its pixel size); none when neither is a readable PNG.
    static ImageRef imageNamed(const std::string& name);
    // None, with a log line, when the file is missing or is no PNG.
    static ImageRef imageWithContentsOfFile(const std::filesystem::path&);

    const std::filesystem::path& path() const { return m_path; }
    // The file to draw at `scale` device pixels a point: the 2x one from 1.5 up, when there is one.
    const std::filesystem::path& pathForScale(double scale) const;
    Size size() const { return m_size; }
    // A template image is a mask: the desktop draws it in the colours of where it shows (a tray).
    bool isTemplate() const { return m_template; }
    // NOTE: how the image is drawn, not what it holds, so shared (const) images may be marked.
    void setTemplate(bool flag) const { m_template = flag; }
    std::string description() const override;

    Image(std::filesystem::path, Size, std::filesystem::path doubleScalePath = {});

private:
    std::filesystem::path m_path;
    Size m_size;
    std::filesystem::path m_doubleScalePath;
    mutable bool m_template = false;
};

}
