/*
 * Runs the about page against a bundle written into a temporary directory and checks its labels
 * and buttons. The fixture's load writes the property list and the interface file, makes that
 * directory the main bundle, creates the controller and asks for its view. The tests then read the
 * labels through the controller's outlets, or press buttons found by identifier and look at the
 * addresses recorded by the headless backend.
 */
#include "../support/TestSupport.h"

#include <kit/NVAboutViewController.h>
#include <kit/NVLinkTable.h>

#include <platform/ui/Backend.h>
#include <platform/ui/Button.h>
#include <platform/ui/TextField.h>
#include <platform/ui/View.h>
#include <platform/ui/Workspace.h>

#include <set>

namespace {

std::string info(const std::string& entries)
{
    return R"(<?xml version="1.0"?><plist version="1.0"><dict>)" + entries + "</dict></plist>";
}

std::string aboutFile(const std::string& copyright)
{
    return R"(<interface>
  <View outlet="view" frame="0 0 400 300">
    <TextField outlet="appNameLabel" frame="20 240 360 24"/>
    <TextField outlet="appVersionLabel" frame="20 210 360 20"/>
    <TextField outlet="copyrightLabel" frame="20 180 360 20" stringValue=")" + copyright + R"("/>
    <Button identifier="faq" title="Help" action="faqButtonPressed:" frame="20 20 80 24"/>
    <Button identifier="fan" title="Community" action="fanButtonPressed:" frame="110 20 80 24"/>
    <Button identifier="twitter" title="News" action="twitterButtonPressed:" frame="200 20 80 24"/>
    <Button identifier="norvale" title="Website" action="norvaleButtonPressed:" frame="290 20 80 24"/>
  </View>
</interface>)";
}

class NVAboutViewControllerTest : public dw::test::HeadlessTest {
protected:
    dw::test::TempDir resources;

    std::shared_ptr<NVAboutViewController> load(const std::string& copyright, const std::string& infoEntries)
    {
        // The bundle has to be in place before the controller is made, because its interface file
        // and the label texts come from there.
        dw::test::useAsMainBundle(resources, { { "Info.plist", info(infoEntries) }, { "NVAboutViewController.nib", aboutFile(copyright) } });
        auto about = NVViewController::controller<NVAboutViewController>();
        about->view();
        return about;
    }
    std::shared_ptr<ns::Button> button(NVAboutViewController& about, const std::string& identifier)
    {
        // Looks at direct subviews only, and gives null both for an unknown identifier and for a
        // view that is not a button.
        for (auto& view : about.view()->subviews()) {
            if (view->identifier() == identifier)
                return std::dynamic_pointer_cast<ns::Button>(view);
        }
        return nullptr;
    }
};

TEST_F(NVAboutViewControllerTest, TheLabelsAreFilledFromTheBundleAndTheYear)
{
    struct Case {
        std::string copyright;
        std::string shown;
    };
    // The year replaces each occurrence of the placeholder, even two in a row:
    // "CURRENT_YEARCURRENT_YEAR" becomes "20262026". Text without it, or no text, passes through
    // unchanged. The expected year is fixed, so the clock the controller reads must report 2026.
    const Case cases[] = {
        { "© 2014–CURRENT_YEAR Norvale", "© 2014–2026 Norvale" },
        { "CURRENT_YEAR, CURRENT_YEARCURRENT_YEAR", "2026, 20262026" },
        { "All rights reserved", "All rights reserved" },
        { "", "" },
    };
    for (const auto& test : cases) {
        auto about = load(test.copyright, "<key>CFBundleName</key><string>Dusk Warden</string>"
                                          "<key>CFBundleShortVersionString</key><string>1.2</string>");
        EXPECT_EQ(about->copyrightLabel()->stringValue(), test.shown) << test.copyright;
        EXPECT_EQ(about->appNameLabel()->stringValue(), "Dusk Warden");
        EXPECT_EQ(about->appVersionLabel()->stringValue(), "Version 1.2");
    }
}

TEST_F(NVAboutViewControllerTest, AFileWithoutTheLabelsLoadsWithoutThem)
{
    // This bundle has neither an Info.plist nor any label, so filling the labels must cope with
    // null outlets.
    dw::test::useAsMainBundle(resources, { { "NVAboutViewController.nib", R"(<interface><View outlet="view"/></interface>)" } });
    auto about = NVViewController::controller<NVAboutViewController>();
    ASSERT_NE(about->view(), nullptr);
    EXPECT_EQ(about->copyrightLabel(), nullptr);
}

TEST_F(NVAboutViewControllerTest, EachButtonOpensItsOwnPage)
{
    auto about = load("", "");
    auto& links = NVLinkTable::links();
    const std::pair<const char*, std::string_view> cases[] = {
        { "faq", links.supportURL },
        { "fan", links.socialURL },
        { "twitter", links.microblogURL },
        { "norvale", links.websiteURL },
    };
    std::vector<std::string> expected;
    for (auto& [identifier, address] : cases) {
        auto pressed = button(*about, identifier);
        ASSERT_NE(pressed, nullptr) << identifier;
        pressed->performClick();
        expected.emplace_back(address);
        // The whole history is compared after each click, so a button that opens two pages, or
        // none, fails at its own step.
        EXPECT_EQ(ns::HeadlessBackend::active()->openedURLs(), expected) << identifier;
    }
    // Four different pages, every one an address the workspace opens; the reserved slot has none.
    EXPECT_EQ(std::set<std::string>(expected.begin(), expected.end()).size(), 4u);
    for (auto& address : expected)
        EXPECT_TRUE(ns::Workspace::isWebAddress(address)) << address;
    EXPECT_FALSE(links.reserved.has_value());
    EXPECT_EQ(links.appStoreID, "0000000000");
}

}
