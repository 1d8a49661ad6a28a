// SIGTERM and SIGINT while a menu, the close notice or the colour dialog is open: the program
// closes it and ends as it does with nothing open, with status 0, at once and without spinning.
// (A logout sends SIGTERM whatever the program shows.)

#include "StoryTest.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <ostream>
#include <sstream>
#include <tuple>

using namespace dw::desktop;

namespace {

// What is open when the signal comes.
enum class Open { TrayMenu, ScreenChooser, CloseNotice, ColorDialog };
const char* const kOpenNames[] = { "TrayMenu", "ScreenChooser", "CloseNotice", "ColorDialog" };
void PrintTo(Open open, std::ostream* out) { *out << kOpenNames[static_cast<int>(open)]; }

// Where the main window's parts sit, from its top-left corner, on the Preferences page.
constexpr Offset kColorWell { 590, 105 };
constexpr Offset kScreenChooser { 467, 475 };
// The tray menu with the schedule off ("Enable Now" hidden): "Disable Dusk Warden", "Preferences…", …
constexpr const char* kChoosePreferences = "key Down Down Return";

constexpr const char* kColorDialogTitle = "Colors";

// Two monitors, so that the screen chooser has a choice to offer.
class TerminationTest : public StoryTest, public ::testing::WithParamInterface<std::tuple<Open, int>> {
protected:
    TerminationTest() : StoryTest(2560, 800) { }
    void SetUp() override
    {
        StoryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(session.run(kLeftMonitor), 0);
        ASSERT_EQ(session.run(kRightMonitor), 0);
    }

    void openTrayMenu()
    {
        std::optional<Rect> menu;
        // An icon just embedded may not take the first click yet.
        for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
            auto icon = waitForTrayIcon();
            ASSERT_TRUE(icon) << program->output();
            click(icon->centerX(), icon->centerY());
            menu = waitForPopUpMenu(3s);
        }
        ASSERT_TRUE(menu) << program->output() << shoot("termination", "no-tray-menu");
    }

    // The main window on Preferences, opened from the tray menu, once it holds its place and size.
    void openPreferences()
    {
        ASSERT_NO_FATAL_FAILURE(openTrayMenu());
        ASSERT_EQ(session.xdotool(kChoosePreferences), 0);
        window = mainWindow("Preferences");
        ASSERT_TRUE(window) << program->output() << shoot("termination", "no-preferences");
        // The window on top of the tray's menu's remains: its parts take clicks from now on.
        ASSERT_TRUE(waitUntil([&] { return popUpMenus().empty(); }));
    }

    void open(Open what)
    {
        switch (what) {
        case Open::TrayMenu:
            return openTrayMenu();
        case Open::ScreenChooser:
            ASSERT_NO_FATAL_FAILURE(openPreferences());
            clickIn(*window, kScreenChooser);
            ASSERT_TRUE(waitForPopUpMenu()) << shoot("termination", "no-chooser");
            return;
        case Open::CloseNotice:
            ASSERT_NO_FATAL_FAILURE(openPreferences());
            clickIn(*window, kCloseButton);
            ASSERT_TRUE(waitForAlert()) << shoot("termination", "no-notice");
            return;
        case Open::ColorDialog:
            ASSERT_NO_FATAL_FAILURE(openPreferences());
            clickIn(*window, kColorWell);
            ASSERT_TRUE(waitForWindow(kColorDialogTitle)) << shoot("termination", "no-colour-dialog");
            return;
        }
    }

    // Whether the process has ended (and not yet been waited for).
    bool hasEnded() const
    {
        std::ifstream stat("/proc/" + std::to_string(program->pid()) + "/stat");
        std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        auto end = all.rfind(')');
        return end == std::string::npos || all.substr(end + 2, 1) == "Z" || all.substr(end + 2, 1) == "X";
    }

    Process* program = nullptr;
    std::optional<Rect> window;
};

TEST_P(TerminationTest, EndsWithStatusZeroWithinASecondWithoutSpinning)
{
    auto [what, signal] = GetParam();
    settleFirstLaunch(false);
    // NOTE: without Qt's accessibility bridge, which the stories turn on: it holds a copy of each
    // key event until the accessibility registry answers, and one still held at the signal is a
    // leak of Qt's that the sanitizers report (the keys choose Preferences in the tray menu).
    program = startProgram({ "QT_LINUX_ACCESSIBILITY_ALWAYS_ON" });
    ASSERT_TRUE(program);
    ASSERT_NO_FATAL_FAILURE(open(what));

    double before = cpuMilliseconds(program->pid());
    auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(program->pid(), signal), 0);
    bool ended = waitUntil([&] { return hasEnded(); }, 1s);
    auto took = std::chrono::duration_cast<Milliseconds>(std::chrono::steady_clock::now() - sent);
    // Qt's teardown is all that runs after the signal; a run that spins takes a whole core.
    double spent = cpuMilliseconds(program->pid()) - before;
    EXPECT_TRUE(ended) << "still running " << took.count() << " ms after the signal, " << spent << " ms of CPU meanwhile"
                       << shoot("termination", "still-running");
    EXPECT_LT(spent, 300) << "ms of CPU after the signal";
    EXPECT_EQ(program->waitForExit(ended ? kPatience : 1ms), 0) << program->output();
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Open, int>>& info)
{
    return std::string(kOpenNames[static_cast<int>(std::get<0>(info.param))]) + (std::get<1>(info.param) == SIGTERM ? "_SIGTERM" : "_SIGINT");
}

INSTANTIATE_TEST_SUITE_P(Open, TerminationTest,
    ::testing::Combine(::testing::Values(Open::TrayMenu, Open::ScreenChooser, Open::CloseNotice, Open::ColorDialog), ::testing::Values(SIGTERM, SIGINT)),
    caseName);

}
