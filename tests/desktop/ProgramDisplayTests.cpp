// The program itself on a private display: what its settings file says is what the screen shows.

#include "DesktopSession.h"

#include <core/ColorUtilities.h>

#include <platform/foundation/Bundle.h>
#include <platform/graphics/Color.h>
#include <platform/foundation/UserDefaults.h>

#include <gtest/gtest.h>

using namespace dw::desktop;

namespace {

constexpr const char* kNoCompositorLine = "No compositing manager is running";

Rgb presetOverWhite(std::size_t preset, double alpha)
{
    const auto& c = nv_defaultColors()[preset]->components();
    return blend(c[0], c[1], c[2], alpha, kWhite);
}

const Rgb kDefaultTint = presetOverWhite(4, 0.2);

class ProgramDisplayTest : public DisplayTest {
protected:
    ProgramDisplayTest() : DisplayTest(2560, 800) { session.storeQuietSettings(); }

    // The settings file as the user left it, before the program starts.
    ns::UserDefaults settings()
    {
        std::filesystem::create_directories(session.configHome());
        return ns::UserDefaults(session.settingsFile());
    }
};

TEST_F(ProgramDisplayTest, WithTheDefaultsTheScreenShowsTheBluePresetAndClicksPassThrough)
{
    ASSERT_TRUE(session.startCompositor());
    ASSERT_TRUE(session.startBackground());
    auto* program = session.startProgram();
    ASSERT_TRUE(program);
    for (auto [x, y] : { std::pair { 1280, 400 }, { 0, 0 }, { 2559, 799 } })
        expectPixel(x, y, kDefaultTint);
    expectClickReachesBackground(1280, 400);
    EXPECT_EQ(program->count(kNoCompositorLine), 0u) << program->output();
    EXPECT_TRUE(waitUntil([&] { return readSettingsFile(session.settingsFile()).contains("tintColor"); })) << "the first start writes the colour";
}

TEST_F(ProgramDisplayTest, StoredOpacityAndPresetAreShown)
{
    {
        auto file = settings();
        file.setDouble("alphaValue", 0.5);
        file.setInteger("colorOption", 0);
        file.setObject("tintColor", ns::Value(ns::archiveColor(*nv_defaultColors()[0])));
    }
    ASSERT_TRUE(session.startCompositor());
    ASSERT_TRUE(session.startBackground());
    ASSERT_TRUE(session.startProgram());
    expectPixel(1280, 400, presetOverWhite(0, 0.5));
}

TEST_F(ProgramDisplayTest, WithoutCompositingManagerTheScreenIsNotCoveredAndTheLogSaysWhy)
{
    ASSERT_TRUE(session.startBackground());
    auto* program = session.startProgram();
    ASSERT_TRUE(program);
    ASSERT_TRUE(program->waitForOutput(kNoCompositorLine)) << program->output();
    auto seen = session.pixel(1280, 400);
    ASSERT_TRUE(seen);
    EXPECT_EQ(*seen, kWhite) << describe(*seen);
    expectClickReachesBackground(1280, 400);
}

// A copy of the program whose resources lack the main interface file: it cannot run, and says so
// with a failure status rather than ending as if all were well.
TEST_F(ProgramDisplayTest, WithoutItsMainInterfaceFileTheProgramEndsWithAFailureStatus)
{
    auto resources = ns::Bundle::resourcesForExecutable(programPath());
    ASSERT_TRUE(resources);
    auto copy = session.directory() / "copy";
    std::filesystem::create_directories(copy / "bin");
    std::filesystem::create_directories(copy / "resources");
    std::filesystem::copy_file(programPath(), copy / "bin" / "dusk-warden");
    std::filesystem::copy_file(*resources / "Info.plist", copy / "resources" / "Info.plist");
    auto* program = session.startClient("copy", { "env", "XDG_CONFIG_HOME=" + session.configHome().string(), (copy / "bin" / "dusk-warden").string() });
    ASSERT_TRUE(program);
    EXPECT_EQ(program->waitForExit(), 1) << program->output();
    EXPECT_NE(program->output().find("MainMenu"), std::string::npos) << program->output();
}

// The left monitor's display, by its EDID.
constexpr std::uint16_t kLeftVendor = 0x10AC;
constexpr std::uint16_t kLeftProduct = 0x1234;

class TwoMonitorProgramTest : public ProgramDisplayTest {
protected:
    void SetUp() override
    {
        ProgramDisplayTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(session.run({ helperPath(), "edid", "screen", edidHex(kLeftVendor, kLeftProduct, "Warden 24") }), 0);
        startTwoMonitors();
    }
};

TEST_F(TwoMonitorProgramTest, EveryScreenIsTintedAndTheTintFollowsTheMonitorsWithoutARestart)
{
    ASSERT_TRUE(session.startProgram());
    expectPixel(640, 400, kDefaultTint);
    expectPixel(1920, 400, kDefaultTint);

    ASSERT_EQ(session.run({ "xrandr", "--delmonitor", "RIGHT" }), 0);
    expectPixel(1920, 400, kWhite);
    expectPixel(640, 400, kDefaultTint);

    ASSERT_EQ(session.run(kRightMonitor), 0);
    expectPixel(1920, 400, kDefaultTint);
    expectPixel(640, 400, kDefaultTint);
    // The overlays built for the new monitors let clicks through like the first ones.
    expectClickReachesBackground(1920, 400);
    expectClickReachesBackground(640, 400);
}

TEST_F(TwoMonitorProgramTest, TheMainScreensIdTintsThatScreenOnly)
{
    // A screen's id is its product id or-ed with its vendor id.
    settings().setInteger("screenUID", kLeftProduct | kLeftVendor);
    ASSERT_TRUE(session.startProgram());
    expectPixel(640, 400, kDefaultTint);
    auto right = session.pixel(1920, 400);
    ASSERT_TRUE(right);
    EXPECT_EQ(*right, kWhite) << describe(*right);
}

}
