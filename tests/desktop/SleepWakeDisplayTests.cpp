#include "DesktopSession.h"

#include <gtest/gtest.h>

using namespace dw::desktop;

namespace {

constexpr const char* kNoBusLine = "No system bus";

using SleepWakeDisplayTest = DisplayTest;

TEST_F(SleepWakeDisplayTest, LogindsPrepareForSleepBecomesTheWorkspacesNotices)
{
    ASSERT_TRUE(session.startSystemBus());
    auto* logind = session.startClient("logind", { helperPath(), "logind" }, true);
    ASSERT_TRUE(logind);
    ASSERT_TRUE(logind->waitForOutput("owned")) << logind->output();

    auto* probe = session.startProbe();
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->count(kNoBusLine), 0u) << probe->output();

    // Only logind may say the machine goes to sleep.
    logind->send("impostor-sleep");
    ASSERT_TRUE(logind->waitForOutput("sent impostor-sleep"));
    // The probe joins the system bus only after its first frame and learns who owns logind's name
    // a moment later; a signal sent before that is dropped, so logind says it until it is heard.
    bool heard = false;
    for (int attempt = 0; attempt < 10 && !heard; ++attempt) {
        logind->send("sleep");
        heard = probe->waitForOutput("probe: will sleep", std::chrono::seconds(1));
    }
    EXPECT_TRUE(heard) << probe->output();
    logind->send("wake");
    EXPECT_TRUE(probe->waitForOutput("probe: did wake")) << probe->output();
    EXPECT_EQ(probe->count("probe: will sleep"), 1u);

    probe->send("quit");
    EXPECT_EQ(probe->waitForExit(), 0) << probe->output();
}

TEST_F(SleepWakeDisplayTest, WithoutASystemBusItIsSaidOnceAndNothingElseHappens)
{
    auto* probe = session.startProbe();
    ASSERT_TRUE(probe);
    // The sleep watcher starts in a turn after the first tinted frame: quit once it has looked.
    EXPECT_TRUE(probe->waitForOutput(kNoBusLine)) << probe->output();
    probe->send("quit");
    EXPECT_EQ(probe->waitForExit(), 0) << probe->output();
    EXPECT_EQ(probe->count(kNoBusLine), 1u) << probe->output();
}

}
