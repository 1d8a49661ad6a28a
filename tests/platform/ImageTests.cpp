/*
 * Writes small hand-made PNG headers to a temporary folder and checks what the image loader reads
 * from them: the size, the refusal of broken files, and the choice between a plain and an @2x
 * file. No pixel data is present, so the tests rest on the header alone.
 */
#include "../support/TestSupport.h"

#include <platform/graphics/Image.h>

using namespace ns;

namespace {

// The signature and an IHDR chunk header: enough for the size.
std::string pngHeader(std::uint32_t width, std::uint32_t height)
{
    std::string bytes = "\x89PNG\r\n\x1a\n";
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end.
    bytes += std::string("\0\0\0\x0dIHDR", 8);
    // Both numbers go in with the highest byte first: 0x10002 becomes 0, 1, 0, 2.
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

TEST(Image, NamedImageTakesItsDoubleScaleFileAtScaleTwo)
{
    dw::test::TempDir dir;
    dw::test::useAsMainBundle(dir, { { "both.png", pngHeader(30, 20) }, { "both@2x.png", pngHeader(60, 40) }, { "single.png", pngHeader(8, 8) },
                                       { "double@2x.png", pngHeader(44, 22) } });

    auto both = Image::imageNamed("both");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->size(), (Size { 30, 20 }));
    EXPECT_EQ(both->pathForScale(1), dir.path() / "both.png");
    EXPECT_EQ(both->pathForScale(2), dir.path() / "both@2x.png");

    auto single = Image::imageNamed("single");
    ASSERT_TRUE(single);
    // Without an @2x file the plain one serves scale 2 as well.
    EXPECT_EQ(single->pathForScale(2), dir.path() / "single.png");

    auto twice = Image::imageNamed("double");
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->size(), (Size { 22, 11 })) << "a 2x file alone counts half its pixels";
    EXPECT_EQ(twice->pathForScale(1), dir.path() / "double@2x.png");
}

}
