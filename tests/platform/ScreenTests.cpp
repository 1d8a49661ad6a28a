/*
 * Screens are supplied as records to the headless backend and read back through the public screen
 * and display functions. Each test attaches a list first and then queries it, since attaching
 * replaces what later queries see. Absent optional fields are followed through to the result,
 * where a missing value must stay distinct from an empty one.
 */
#include "../support/TestSupport.h"

#include <platform/foundation/Screen.h>
#include <platform/ui/Backend.h>

using namespace ns;

namespace {

using Names = std::vector<std::pair<std::string, std::string>>;

class ScreenTest : public dw::test::HeadlessTest {
protected:
    void attach(std::vector<ScreenRecord> records) { HeadlessBackend::active()->setScreens(std::move(records)); }
};

TEST_F(ScreenTest, ScreensComeFromTheBackendInItsOrder)
{
    attach({
        { makeRect(0, 0, 1280, 800), 7, {} },
        { makeRect(1280, 0, 1920, 1080), std::nullopt, {} },
    });
    auto screens = Screen::screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0]->frame(), makeRect(0, 0, 1280, 800));
    EXPECT_EQ(screens[1]->frame(), makeRect(1280, 0, 1920, 1080));
    EXPECT_EQ(Screen::mainScreen()->frame(), makeRect(0, 0, 1280, 800));

    auto first = screens[0]->deviceDescription();
    ASSERT_EQ(first.count(ScreenNumberKey), 1u);
    EXPECT_TRUE(first[ScreenNumberKey].isInteger());
    EXPECT_EQ(first[ScreenNumberKey].integerValue(), 7);
    // The second record gave no number, so the key is left out of its description altogether.
    EXPECT_EQ(screens[1]->deviceDescription().count(ScreenNumberKey), 0u);

    attach({});
    EXPECT_TRUE(Screen::screens().empty());
    EXPECT_EQ(Screen::mainScreen(), nullptr);
}

TEST_F(ScreenTest, DisplayInformationRecord)
{
    Names names = { { "de_DE", "Bildschirm" }, { "en_US", "Monitor" } };
    attach({
        { makeRect(0, 0, 1280, 800), 3, { 0x1234, 0x0610, names } },
        { makeRect(1280, 0, 1280, 800), 4, { std::nullopt, 0x0610, {} } },
    });

    auto all = displayInfoDictionary(3, 0);
    EXPECT_EQ(all.productID, 0x1234);
    EXPECT_EQ(all.vendorID, 0x0610);
    EXPECT_EQ(all.productNames, names);

    // With the preferred-name option one pair is left, here the first of the two in the record.
    auto preferred = displayInfoDictionary(3, DisplayOnlyPreferredName);
    EXPECT_EQ(preferred.productNames, (Names { { "de_DE", "Bildschirm" } }));

    // Display 4 is known but has no names, which gives an empty list. The unknown display 99 below
    // has no list at all.
    auto nameless = displayInfoDictionary(4, DisplayOnlyPreferredName);
    EXPECT_EQ(nameless.productID, std::nullopt);
    EXPECT_EQ(nameless.vendorID, 0x0610);
    EXPECT_EQ(nameless.productNames, Names {});

    auto unknown = displayInfoDictionary(99, 0);
    EXPECT_EQ(unknown.productID, std::nullopt);
    EXPECT_EQ(unknown.vendorID, std::nullopt);
    EXPECT_EQ(unknown.productNames, std::nullopt);
}

}
