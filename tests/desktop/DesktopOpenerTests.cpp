#include "../support/TestSupport.h"
#include "OffscreenBackend.h"

#include <platform/ui/Workspace.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The desktop's opener replaced by a script that writes down the arguments it was started with.
class DesktopOpenerTest : public ::testing::Test {
protected:
    dw::test::TempDir folder;
    std::filesystem::path record = folder.path() / "opened";
    char m_name[32] = "desktop-opener-tests";
    char* arguments[2] = { m_name, nullptr };

    void SetUp() override
    {
        auto bin = folder.path() / "bin";
        dw::test::writeFile(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + record.string() + ".part\"\nmv \"" + record.string() + ".part\" \"" + record.string() + "\"\n");
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        setenv("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str(), 1);
        ASSERT_TRUE(dw::test::installOffscreenBackend(folder.path(), "offscreen", arguments));
    }
    void TearDown() override { ns::Backend::install(std::make_unique<ns::HeadlessBackend>()); }

    // What the opener was given, once it has written it down (within a deadline).
    std::string opened()
    {
        for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
            if (std::filesystem::exists(record))
                return dw::test::readFile(record);
            std::this_thread::sleep_for(10ms);
        }
        return "(nothing opened)";
    }
};

TEST_F(DesktopOpenerTest, TheAddressReachesXdgOpenAsOneArgumentWithoutAShell)
{
    // Characters a shell would act on arrive as they are.
    const std::string address = "https://duskwarden.example/a?b=1&c='2'$(touch;x)";
    ASSERT_TRUE(ns::Workspace::sharedWorkspace()->openURL(address));
    EXPECT_EQ(opened(), "1\n" + address + "\n");
}

}
