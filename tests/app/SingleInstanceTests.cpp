#include <app/SingleInstance.h>

#include <gtest/gtest.h>

namespace {

TEST(SingleInstanceTest, TheLockIsNamedAfterTheIdentifierAndTheDisplay)
{
    struct Case {
        const char* identifier;
        const char* display;
        const char* name;
    };
    const Case cases[] = {
        { "com.norvale.duskwarden", ":0", "com.norvale.duskwarden-:0.lock" },
        { "com.norvale.duskwarden", ":0.1", "com.norvale.duskwarden-:0.lock" },
        { "com.norvale.duskwarden", "host.example.org:10.0", "com.norvale.duskwarden-host.example.org:10.lock" },
        { "com.norvale.duskwarden", "/tmp/launch/org.x:0", "com.norvale.duskwarden-_tmp_launch_org.x:0.lock" },
        { "com.norvale.duskwarden", "wayland-0", "com.norvale.duskwarden-wayland-0.lock" },
        { "com.norvale.duskwarden", "", "com.norvale.duskwarden-none.lock" },
        { "", ":1", "dusk-warden-:1.lock" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(instanceLockName(c.identifier, c.display), c.name) << c.display;
}

}
