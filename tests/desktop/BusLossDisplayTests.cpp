// The program and the system bus that tells it of sleep and wake: the bus may go away and come
// back while the program runs.

#include "DesktopSession.h"

#include <core/ColorUtilities.h>

#include <platform/graphics/Color.h>

#include <gtest/gtest.h>

using namespace dw::desktop;

namespace {

constexpr const char* kLostLine = "The system bus went away";
constexpr const char* kBackLine = "The system bus is back";

class BusLossDisplayTest : public DisplayTest {
protected:
    Process* startLogind(const std::string& name)
    {
        auto* logind = session.startClient(name, { helperPath(), "logind" }, true);
        if (!logind || !logind->waitForOutput("owned")) {
            ADD_FAILURE() << "logind's stand-in did not start: " << (logind ? logind->output() : "");
            return nullptr;
        }
        return logind;
    }

    bool sleepUntilHeard(Process& logind) { return session.sleepUntilHeard(logind, 640, 400, kWhite); }

    // What a white background looks like under swatch 4 at an opacity of 0.2.
    Rgb tint() const
    {
        const auto& c = nv_defaultColors()[4]->components();
        return blend(c[0], c[1], c[2], 0.2, kWhite);
    }
};

TEST_F(BusLossDisplayTest, ALostBusCountsAsAWakeAndSleepIsHeardAgainOnceItReturns)
{
    ASSERT_TRUE(session.startSystemBus());
    auto* logind = startLogind("logind");
    ASSERT_TRUE(logind);
    ASSERT_TRUE(session.startCompositor());
    ASSERT_TRUE(session.startBackground());
    session.storeQuietSettings();
    auto* program = session.startProgram();
    ASSERT_TRUE(program);
    expectPixel(640, 400, tint());

    ASSERT_TRUE(sleepUntilHeard(*logind)) << "the first sleep was never heard";

    // The wake is lost with the bus: the tint comes back all the same.
    ASSERT_TRUE(session.stopSystemBus());
    expectPixel(640, 400, tint());
    EXPECT_TRUE(program->waitForOutput(kLostLine)) << program->output();

    ASSERT_TRUE(session.startSystemBus());
    auto* returned = startLogind("logind-again");
    ASSERT_TRUE(returned);
    ASSERT_TRUE(program->waitForOutput(kBackLine, 5s)) << "reconnected at once, not after a minute: " << program->output();
    EXPECT_TRUE(sleepUntilHeard(*returned)) << "a sleep after the bus came back was never heard";
    returned->send("wake");
    expectPixel(640, 400, tint());
    // Counted at the very end: one loss gives one line, and reconnecting adds none.
    EXPECT_EQ(program->count(kLostLine), 1u) << program->output();
}

}
