#include "../support/TestSupport.h"

#include <platform/graphics/Image.h>

using namespace ns;

namespace {

// The signature and an IHDR chunk header: enough for the size.
std::string pngHeader(std::uint32_t width, std::uint32_t height)
{
    std::string bytes = "\x89PNG\r\n\x1a\n";
    bytes += std::string("\0\0\0\x0dIHDR", 8);
    for (std::uint32_t value : { width, height })
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += char((value >> shift) & 0xFF);
    return bytes + std::string("\x08\x06\0\0\0", 5);
}

TEST(Image, SizeComesFromThePngHeader)
{
    dw::test::TempDir dir;
    auto file = dir.path() / "wide.png";
    dw::test::writeFile(file, pngHeader(300, 0x10002));
    auto image = Image::imageWithContentsOfFile(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size { 300, 65538 }));
    EXPECT_EQ(image->path(), file);
}

TEST(Image, MissingOrForeignFilesGiveNoImage)
{
    dw::test::TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
    };
    Case cases[] = {
        { "text.png", "not a picture at all, but long enough" },
        { "short.png", pngHeader(4, 4).substr(0, 20) },
        { "zero.png", pngHeader(0, 4) },
        { "chunk.png", [] { auto b = pngHeader(4, 4); b[12] = 'X'; return b; }() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dw::test::writeFile(dir.path() / c.name, c.bytes);
        EXPECT_FALSE(Image::imageWithContentsOfFile(dir.path() / c.name));
    }
    EXPECT_FALSE(Image::imageWithContentsOfFile(dir.path() / "absent.png"));
    EXPECT_FALSE(Image::imageNamed("no-such-image-in-the-bundle"));
}

}
