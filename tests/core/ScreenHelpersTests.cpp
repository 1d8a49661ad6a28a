/*
 * Checks how a screen's identifier and name follow from the display record behind it. A test hands
 * the headless backend a list of records, then asks nv_uid and nv_screenName about the Screen
 * objects made from them. The identifier is the bitwise OR of two ids, or -1 when the record has
 * no display number.
 */
#include "../support/TestSupport.h"

#include <core/ScreenHelpers.h>
#include <platform/ui/Backend.h>

using namespace ns;

namespace {

using Names = std::vector<std::pair<std::string, std::string>>;

class ScreenHelpersTest : public dw::test::HeadlessTest {
protected:
    // Replaces the backend's whole display list. Screens returned by an earlier call stay alive
    // through their shared pointers.
    std::vector<std::shared_ptr<Screen>> attach(std::vector<ScreenRecord> records)
    {
        HeadlessBackend::active()->setScreens(std::move(records));
        return Screen::screens();
    }
};

TEST_F(ScreenHelpersTest, TwoMonitorsOfOneModelShareAnIdentifier)
{
    DisplayInfo model { 0x9C7C, 0x0610, { { "en_US", "Studio 27" } } };
    auto screens = attach({
        { makeRect(0, 0, 2560, 1440), 1, model },
        { makeRect(2560, 0, 2560, 1440), 2, model },
        { makeRect(5120, 0, 1920, 1080), 3, { 0x9C7D, 0x0610, {} } },
    });
    // 0x9C7C | 0x0610 is 0x9E7C for the first two, and 0x9C7D gives 0x9E7D for the third.
    EXPECT_EQ(nv_uid(*screens[0]), 0x9C7C | 0x0610);
    EXPECT_EQ(nv_uid(*screens[1]), nv_uid(*screens[0]));
    EXPECT_NE(nv_uid(*screens[2]), nv_uid(*screens[0]));
}

TEST_F(ScreenHelpersTest, IdentifierAndNameByRecord)
{
    struct Case {
        const char* what;
        ScreenRecord record;
        std::int64_t uid;
        std::optional<std::string> name;
    };
    // A missing id counts as 0 in the OR. Without a display number even a listed name is withheld.
    const Case cases[] = {
        { "no display number", { {}, std::nullopt, { 0x10, 0x01, { { "en_US", "Hidden" } } } }, -1, std::nullopt },
        { "no product id", { {}, 1, { std::nullopt, 0x0610, {} } }, 0x0610, std::nullopt },
        { "no vendor id", { {}, 1, { 0x9C7C, std::nullopt, {} } }, 0x9C7C, std::nullopt },
        { "no ids", { {}, 1, {} }, 0, std::nullopt },
        // Or-ed, not shifted: different makes can meet.
        { "overlapping bits", { {}, 1, { 0x00F0, 0x0F0F, {} } }, 0x0FFF, std::nullopt },
        { "preferred name", { {}, 1, { 1, 2, { { "fr_FR", "Écran" }, { "en_US", "Display" } } } }, 3, "Écran" },
        { "empty name", { {}, 1, { 1, 2, { { "en_US", "" } } } }, 3, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto screens = attach({ c.record });
        EXPECT_EQ(nv_uid(*screens[0]), c.uid);
        EXPECT_EQ(nv_screenName(*screens[0]), c.name);
    }
}

TEST_F(ScreenHelpersTest, ADisplayThatHasGoneHasNoNameAndNoIds)
{
    auto screens = attach({ { {}, 5, { 0x9C7C, 0x0610, { { "en_US", "Studio 27" } } } } });
    attach({ { {}, 6, { 0x1111, 0x2222, { { "en_US", "Other" } } } } });
    // A screen whose number left the list reads 0, not the -1 of a record without a number.
    EXPECT_EQ(nv_uid(*screens[0]), 0);
    EXPECT_EQ(nv_screenName(*screens[0]), std::nullopt);
}

}
