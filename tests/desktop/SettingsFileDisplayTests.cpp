// The program itself on a private display, started on settings files that are damaged, strange or
// linked: it starts, tints the screen and says what it did with the file.

#include "DesktopSession.h"

#include <core/ColorUtilities.h>

#include <platform/Color.h>
#include <platform/UserDefaults.h>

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
    expectPixel(640, 400, kDefaultTint);
    EXPECT_TRUE(program->waitForOutput("could not be read")) << program->output();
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
    fs::create_directories(session.configHome());
    fs::create_symlink(target, session.settingsFile());

    ASSERT_TRUE(startTintedProgram());
    expectPixel(640, 400, presetOverWhite(4, 0.5));
    // The program writes the colour back at its start.
    EXPECT_TRUE(waitUntil([&] { return ns::UserDefaults(target).dataForKey("tintColor").has_value(); }));
    EXPECT_TRUE(fs::is_symlink(session.settingsFile()));
    EXPECT_EQ(ns::UserDefaults(target).doubleForKey("alphaValue"), 0.5);
}

}
