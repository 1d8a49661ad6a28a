// The program itself on a private display, started on settings files that are damaged, strange or
// linked: it starts, tints the screen and says what it did with the file.

#include "DesktopSession.h"

#include <core/ColorUtilities.h>

#include <platform/graphics/Color.h>
#include <platform/foundation/UserDefaults.h>
#include <platform/ui/Window.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sys/stat.h>

using namespace dw::desktop;
namespace fs = std::filesystem;

namespace {

Rgb presetOverWhite(std::size_t preset, double alpha)
{
    const auto& c = nv_defaultColors()[preset]->components();
    return blend(c[0], c[1], c[2], alpha, kWhite);
}

const Rgb kDefaultTint = presetOverWhite(4, 0.2);

class SettingsFileDisplayTest : public DisplayTest {
protected:
    void writeSettings(const fs::path& path, const std::string& entries)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" << entries << "</dict></plist>\n";
    }

    // "Continue" in the welcome window, pressed once the window is on screen.
    bool pressContinue()
    {
        auto frame = ns::Window::frameRectForContentRect(ns::makeRect(0, 0, 440, 240), ns::WindowStyleMaskTitled | ns::WindowStyleMaskClosable);
        // The button's centre, 366 from the left and 28 up from the bottom of the content.
        std::string click = "search --onlyvisible --name ^Welcome$ mousemove --window %1 366 " + std::to_string(int(frame.height()) - 28) + " click 1";
        return waitUntil([&] { return session.xdotool(click) == 0; });
    }

    Process* startTintedProgram()
    {
        if (!session.startCompositor() || !session.startBackground())
            return nullptr;
        return session.startProgram();
    }
};

TEST_F(SettingsFileDisplayTest, AnOpacityOutsideZeroToOneShowsTheDefaultTintAndSaysSo)
{
    writeSettings(session.settingsFile(), "<key>alphaValue</key><real>5</real>");
    session.storeQuietSettings();
    auto* program = startTintedProgram();
    ASSERT_TRUE(program);
    expectPixel(640, 400, kDefaultTint);
    EXPECT_TRUE(program->waitForOutput("\"alphaValue\" holds the real 5 ")) << program->output();
}

struct UnreadableFile {
    const char* name;
    std::function<void(const fs::path&)> make;
};

void PrintTo(const UnreadableFile& file, std::ostream* out)
{
    *out << file.name;
}

class UnreadableSettingsFileTest : public SettingsFileDisplayTest, public testing::WithParamInterface<UnreadableFile> { };

TEST_P(UnreadableSettingsFileTest, TheProgramStartsWithTheDefaultTint)
{
    fs::create_directories(session.configHome());
    GetParam().make(session.settingsFile());
    auto* program = startTintedProgram();
    ASSERT_TRUE(program);
    EXPECT_TRUE(program->waitForOutput("could not be read")) << program->output();
    // On the defaults this is a first start: the tint waits for the welcome window to close, and
    // then the main window shows, so the tint is looked for beside it.
    ASSERT_TRUE(pressContinue());
    expectPixel(100, 400, kDefaultTint);
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableSettingsFileTest,
    testing::Values(
        UnreadableFile { "NestedDeeply",
            [](const fs::path& file) {
                std::ofstream out(file);
                out << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>";
                for (int i = 0; i < 200'000; ++i)
                    out << "<array>";
            } },
        UnreadableFile { "LinkToDevZero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); } },
        UnreadableFile { "Fifo", [](const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); } }),
    [](const testing::TestParamInfo<UnreadableFile>& info) { return info.param.name; });

TEST_F(SettingsFileDisplayTest, ALinkedSettingsFileIsUpdatedInItsTargetAndStaysALink)
{
    const fs::path target = session.directory() / "dotfiles" / "duskwarden.plist";
    writeSettings(target, "<key>alphaValue</key><real>0.5</real>");
    session.storeQuietSettings(target);
    fs::create_directories(session.configHome());
    fs::create_symlink(target, session.settingsFile());

    ASSERT_TRUE(startTintedProgram());
    expectPixel(640, 400, presetOverWhite(4, 0.5));
    // The program writes the colour back at its start.
    EXPECT_TRUE(waitUntil([&] { return readSettingsFile(target).contains("tintColor"); }));
    EXPECT_TRUE(fs::is_symlink(session.settingsFile()));
    EXPECT_EQ(readSettingsFile(target)["alphaValue"].doubleValue(), 0.5);
}

}
