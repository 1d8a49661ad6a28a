/*
 * Runs a table of addresses through the shared workspace's openURL, checking the result and stderr
 * output of each call, then compares the headless backend's record of opened addresses once at the
 * end.
 */
#include "../support/TestSupport.h"

#include <platform/ui/Backend.h>
#include <platform/ui/Workspace.h>

using namespace ns;

namespace {

class WorkspaceTest : public dw::test::HeadlessTest { };

TEST_F(WorkspaceTest, OnlyAbsoluteWebAddressesAreOpened)
{
    struct Case {
        const char* address;
        bool opened;
    };
    const Case cases[] = {
        { "https://duskwarden.example/support", true },
        { "HTTP://duskwarden.example", true },
        { "http://user@duskwarden.example:8080/a?b#c", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "duskwarden.example/support", false },
        { "https://", false },
        { "https:///path", false },
        { "http://:80/", false },
        { "https://duskwarden.example/a b", false },
        { "https://duskwarden.example/\n--help", false },
        { "", false },
    };
    std::vector<std::string> expected;
    for (const auto& test : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(Workspace::sharedWorkspace()->openURL(test.address), test.opened) << test.address;
        std::string logged = testing::internal::GetCapturedStderr();
        if (test.opened) {
            expected.push_back(test.address);
            EXPECT_EQ(logged, "");
        } else {
            // Exactly one line break, even for the address containing "\n", so the message cannot
            // repeat that address raw and still end its line.
            EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
            EXPECT_NE(logged.find("only absolute http and https addresses are opened"), std::string::npos) << logged;
        }
    }
    EXPECT_EQ(HeadlessBackend::active()->openedURLs(), expected);
}

}
