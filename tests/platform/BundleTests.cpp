/*
 * Checks how a bundle reads its Info.plist and finds resource files, and how the resource folder
 * is worked out from an executable's path. The first test holds the main bundle against the
 * version text read from CMakeLists.txt, so the plist and the project file can't drift apart. The
 * others mostly build small folder trees of their own and look up paths in them.
 */
#include "../support/TestSupport.h"

#include <platform/foundation/Bundle.h>


using namespace ns;
namespace fs = std::filesystem;

namespace {

// The version the project declares, read from the top-level CMakeLists.txt beside these tests.
std::string projectVersion()
{
    // Climbs from this source file to tests/platform, then tests, then the top folder, so moving
    // the file to another depth breaks the lookup.
    auto lists = fs::path(__FILE__).parent_path().parent_path().parent_path() / "CMakeLists.txt";
    const std::string marker = "project(DuskWarden VERSION ";
    std::string text = dw::test::readFile(lists);
    auto start = text.find(marker);
    // The text returned here can't equal a version, so the comparison fails and its message shows
    // which file was read.
    if (start == std::string::npos)
        return "(no version in " + lists.string() + ")";
    // Steps past the marker and takes the run of digits and dots: "VERSION 1.4.2)" gives "1.4.2".
    // If the run reaches the end of the file, the count is huge and substr cuts it to what is
    // left.
    start += marker.size();
    return text.substr(start, text.find_first_not_of("0123456789.", start) - start);
}

TEST(BundleTest, TheMainBundleReadsTheBuildsInfoPlist)
{
    auto& bundle = Bundle::mainBundle();
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleName"), Value("Dusk Warden"));
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString"), Value(projectVersion()));
    EXPECT_EQ(bundle.bundleIdentifier(), "com.norvale.duskwarden");
    EXPECT_TRUE(bundle.objectForInfoDictionaryKey("NoSuchKey").isNone());
    EXPECT_EQ(bundle.resourcePath().filename(), "resources");
}

TEST(BundleTest, ResourcesAreFoundByNameAndType)
{
    auto& main = Bundle::mainBundle();
    EXPECT_EQ(main.pathForResource("Info", "plist"), main.resourcePath() / "Info.plist");
    // Templates stay behind in the source tree.
    EXPECT_EQ(main.pathForResource("Info", "plist.in"), std::nullopt);

    dw::test::TempDir folder;
    dw::test::writeFile(folder.path() / "icon-statusitem-normal.png", "png");
    dw::test::writeFile(folder.path() / "LICENSE", "text");
    // A directory whose name matches: existing is not enough, a resource has to be a file.
    fs::create_directories(folder.path() / "folder.png");
    Bundle bundle(folder.path());
    EXPECT_EQ(bundle.pathForResource("icon-statusitem-normal", "png"), folder.path() / "icon-statusitem-normal.png");
    EXPECT_EQ(bundle.pathForResource("LICENSE", ""), folder.path() / "LICENSE");
    EXPECT_EQ(bundle.pathForResource("icon-statusitem-normal", "tiff"), std::nullopt);
    EXPECT_EQ(bundle.pathForResource("folder", "png"), std::nullopt);
    EXPECT_EQ(Bundle(fs::path()).pathForResource("Info", "plist"), std::nullopt);
}

TEST(BundleTest, ResourcesAreFoundInTheBuildTreeAndWhenInstalled)
{
    struct Layout {
        const char* executable;
        const char* info;
        std::optional<const char*> expected;
    };
    // Paths are relative to a new root for each row. The resources folder may stand beside the
    // executable's folder, be that folder itself, or lie under share/dusk-warden next to bin. The
    // last row has the plist directly in share/dusk-warden, which does not count.
    const std::vector<Layout> layouts = {
        { "build/tests/platform_BundleTests", "build/resources/Info.plist", "build/resources" },
        { "build/app/dusk-warden", "build/resources/Info.plist", "build/resources" },
        { "build/resources/dusk-warden", "build/resources/Info.plist", "build/resources" },
        { "usr/local/bin/dusk-warden", "usr/local/share/dusk-warden/resources/Info.plist", "usr/local/share/dusk-warden/resources" },
        { "opt/bin/dusk-warden", "opt/share/dusk-warden/Info.plist", std::nullopt },
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.executable);
        dw::test::TempDir root;
        dw::test::writeFile(root.path() / layout.executable, "");
        // Both files are empty, so the answer can come only from where they stand.
        dw::test::writeFile(root.path() / layout.info, "");
        auto found = Bundle::resourcesForExecutable(root.path() / layout.executable);
        if (layout.expected)
            EXPECT_EQ(found, root.path() / *layout.expected);
        else
            EXPECT_EQ(found, std::nullopt);
    }
}

}
