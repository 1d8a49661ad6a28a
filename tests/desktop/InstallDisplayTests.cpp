// The program installed as `make install` does it, under a prefix of the test's own: the entry
// in the application menus, the icon in the theme, the installed program that finds its
// resources and shows its icon on its windows, and an uninstall that leaves nothing behind.

#include "DesktopSession.h"

#include <platform/foundation/UserDefaults.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>

using namespace dw::desktop;
namespace fs = std::filesystem;

namespace {

constexpr const char* kEntry = "share/applications/com.norvale.duskwarden.desktop";

std::string readAll(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<fs::path> filesUnder(const fs::path& folder)
{
    std::vector<fs::path> files;
    if (fs::exists(folder)) {
        for (auto& entry : fs::recursive_directory_iterator(folder))
            if (!entry.is_directory())
                files.push_back(entry.path());
    }
    return files;
}

// How many 32-bit values the window's _NET_WM_ICON holds (width, height, pixels, per icon).
long iconValues(const std::string& display, unsigned long window)
{
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        return -1;
    Atom icon = XInternAtom(connection, "_NET_WM_ICON", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long values = 0;
    if (XGetWindowProperty(connection, window, icon, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success && type == XA_CARDINAL)
        values = static_cast<long>(count);
    if (data)
        XFree(data);
    XCloseDisplay(connection);
    return values;
}

class InstallDisplayTest : public DisplayTest {
protected:
    fs::path prefix = session.directory() / "prefix with space";
};

TEST_F(InstallDisplayTest, TheInstalledProgramFindsItsResourcesShowsItsIconAndUninstallsWithoutATrace)
{
    ASSERT_EQ(session.run({ DW_SOURCE_DIR "/scripts/install", prefix.string(), DW_BUILD_DIR }), 0);

    auto entry = prefix / kEntry;
    ASSERT_TRUE(fs::exists(entry));
    ASSERT_EQ(session.run({ "sh", "-c", "command -v desktop-file-validate" }), 0) << "desktop-file-utils is not installed";
    // Clean means silent: it prints what it finds wrong, also the hints that do not fail it.
    auto report = session.directory() / "validate.txt";
    EXPECT_EQ(session.run({ "sh", "-c", "desktop-file-validate \"$0\" > \"$1\" 2>&1", entry.string(), report.string() }), 0);
    EXPECT_EQ(readAll(report), "");
    std::string text = readAll(entry);
    EXPECT_NE(text.find("Exec=\"" + (prefix / "bin/dusk-warden").string() + "\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Icon=com.norvale.duskwarden\n"), std::string::npos) << text;
    for (int size : { 16, 22, 24, 32, 48, 64, 128, 256, 512 }) {
        auto icon = prefix / ("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/com.norvale.duskwarden.png");
        EXPECT_TRUE(fs::exists(icon) && fs::file_size(icon) > 0) << icon;
    }

    // Started from where it was installed, far from the build tree: its window shows (its
    // interface files were found) and carries the icon.
    ASSERT_TRUE(session.startCompositor());
    fs::create_directories(session.configHome());
    {
        ns::UserDefaults settings(session.settingsFile());
        settings.setBool("NVCWelcomeWindowShown", true);
        settings.setBool("hideWindowOnStartup", false);
    }
    auto env = session.environment();
    env.push_back("XDG_CONFIG_HOME=" + session.configHome().string());
    auto program = Process::start({ (prefix / "bin/dusk-warden").string() }, env, session.directory() / "installed.log");
    ASSERT_TRUE(program);
    std::optional<ScreenWindow> window;
    ASSERT_TRUE(waitUntil([&] { return (window = session.windowTitled("Welcome")).has_value(); })) << program->output();
    // The sizes from 16 to 256 pixels, each with its width and height.
    long expected = 0;
    for (long size : { 16, 24, 32, 48, 64, 128, 256 })
        expected += 2 + size * size;
    EXPECT_EQ(iconValues(session.displayName(), window->window), expected);
    // Its pictures were read as PNG files alone: no image-format plugin (each would be loaded to
    // ask whether it reads the file, the JPEG one with its library) is in its memory.
    std::ifstream maps("/proc/" + std::to_string(program->pid()) + "/maps");
    std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    EXPECT_EQ(mapped.find("/imageformats/"), std::string::npos) << mapped.substr(std::max<std::size_t>(mapped.find("/imageformats/"), 60) - 60, 120);
    EXPECT_EQ(program->output().find("Could not find"), std::string::npos) << program->output();
    program->terminate();
    EXPECT_EQ(program->waitForExit(), 0);

    ASSERT_EQ(session.run({ DW_SOURCE_DIR "/scripts/uninstall", prefix.string() }), 0);
    auto left = filesUnder(prefix);
    EXPECT_TRUE(left.empty()) << left.size() << " files left, the first " << left.front();
    EXPECT_FALSE(fs::exists(prefix / "share/dusk-warden"));
}

}
