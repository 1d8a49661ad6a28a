#include "../support/TestSupport.h"

#include <platform/foundation/Clock.h>
#include <platform/foundation/RunLoop.h>
#include <platform/foundation/Screen.h>
#include <platform/foundation/SystemBackend.h>
#include <platform/ui/Backend.h>

using namespace ns;

namespace {

class SystemBackendTest : public dw::test::HeadlessTest { };

// The foundation asks its half of the seam before anything of the interface has: its own headless
// backend answers, and the interface's headless one takes over with the same screen.
TEST_F(SystemBackendTest, TheFoundationsHeadlessBackendGivesWayToTheInterfacesOne)
{
    auto& first = SystemBackend::current();
    EXPECT_EQ(dynamic_cast<Backend*>(&first), nullptr);
    ASSERT_EQ(Screen::screens().size(), 1u);
    auto frame = Screen::mainScreen()->frame();

    auto* headless = HeadlessBackend::active();
    ASSERT_NE(headless, nullptr);
    EXPECT_EQ(&SystemBackend::current(), static_cast<SystemBackend*>(headless));
    ASSERT_EQ(Screen::screens().size(), 1u);
    EXPECT_EQ(Screen::mainScreen()->frame(), frame);

    headless->detachScreen(1);
    EXPECT_TRUE(Screen::screens().empty());
}

// An installed backend is the one both halves reach: the run loop waits on it, the screens are its.
TEST_F(SystemBackendTest, AnInstalledBackendServesTheFoundationToo)
{
    class Waiting final : public Backend {
    public:
        void waitForEvents(std::optional<Date> deadline) override
        {
            ++waits;
            Clock::current().waitUntil(deadline);
        }
        std::vector<ScreenRecord> screens() const override { return { { makeRect(0, 0, 800, 600), 3, {} } }; }
        int waits = 0;
    };
    auto backend = std::make_unique<Waiting>();
    auto* waiting = backend.get();
    Backend::install(std::move(backend));

    EXPECT_EQ(&SystemBackend::current(), static_cast<SystemBackend*>(waiting));
    ASSERT_EQ(Screen::screens().size(), 1u);
    EXPECT_EQ(Screen::mainScreen()->frame(), makeRect(0, 0, 800, 600));
    RunLoop::main().runFor(1);
    EXPECT_GT(waiting->waits, 0);
}

}
