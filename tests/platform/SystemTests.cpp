/*
 * Checks what System answers about versions, classes and selectors under three built-in profiles
 * and one edited by hand. A profile takes effect through System::setProfile, and the static
 * queries then answer from it, so the install has to come before the questions. answersOf does
 * both steps and expectAnswers compares the result with a row of the table.
 */
#include "../support/TestSupport.h"

#include <platform/foundation/System.h>

using namespace ns;

namespace {

// Filled by position both in answersOf and in the table of profiles. Eight bools stand side by
// side, so a new or moved member needs the same change in both places; the compiler accepts two
// swapped ones.
struct Expected {
    std::string name;
    double version;
    bool stackView, appearance, appearanceNamed, alertSheet;
    bool visualEffectView, clickGesture, transparentTitlebar, statusButton;
};

Expected answersOf(const System::Profile& profile)
{
    // The profile stays installed after the return; the queries below depend on it.
    System::setProfile(profile);
    return {
        System::profile().name,
        System::foundationVersionNumber(),
        System::classExists("NSStackView"),
        System::classExists("NSAppearance"),
        System::classRespondsToSelector("NSAppearance", "appearanceNamed:"),
        System::instancesRespondToSelector("NSAlert", "beginSheetModalForWindow:completionHandler:"),
        System::classExists("NSVisualEffectView"),
        System::classExists("NSClickGestureRecognizer"),
        System::instancesRespondToSelector("NSWindow", "titlebarAppearsTransparent"),
        System::instancesRespondToSelector("NSStatusItem", "button"),
    };
}

void expectAnswers(const System::Profile& profile, const Expected& e)
{
    // Puts the profile's name on each failed check, since all rows share the same lines.
    SCOPED_TRACE(e.name);
    auto a = answersOf(profile);
    EXPECT_EQ(a.name, e.name);
    EXPECT_DOUBLE_EQ(a.version, e.version);
    EXPECT_EQ(a.stackView, e.stackView);
    EXPECT_EQ(a.appearance, e.appearance);
    EXPECT_EQ(a.appearanceNamed, e.appearanceNamed);
    EXPECT_EQ(a.alertSheet, e.alertSheet);
    EXPECT_EQ(a.visualEffectView, e.visualEffectView);
    EXPECT_EQ(a.clickGesture, e.clickGesture);
    EXPECT_EQ(a.transparentTitlebar, e.transparentTitlebar);
    EXPECT_EQ(a.statusButton, e.statusButton);
    // Not part of Expected because the answer is the same for all three profiles.
    EXPECT_TRUE(System::classRespondsToSelector("NSColor", "colorWithCGColor:"));
}

TEST(System, ProfilesAnswerTheFeatureTests)
{
    expectAnswers(System::Profile::v10_8(), { "10.8", 744.00, false, false, false, false, false, false, false, false });
    expectAnswers(System::Profile::v10_9(), { "10.9", 855.11, true, true, true, true, false, false, false, false });
    expectAnswers(System::Profile::v10_10(), { "10.10", 1151.16, true, true, true, true, true, true, true, true });
}

TEST(System, DefaultsToTheNewest)
{
    EXPECT_EQ(System::profile().name, "10.10");
    EXPECT_TRUE(System::classExists("NSVisualEffectView"));
}

TEST(System, ClassAndInstanceOperationsAreDistinct)
{
    // The selector is known, but as a class operation; asked of instances it must be false. The
    // next line is the reverse case.
    EXPECT_FALSE(System::instancesRespondToSelector("NSColor", "colorWithCGColor:"));
    EXPECT_FALSE(System::classRespondsToSelector("NSWindow", "titlebarAppearsTransparent"));
    EXPECT_FALSE(System::classExists("NSNoSuchClass"));
    EXPECT_FALSE(System::classRespondsToSelector("NSNoSuchClass", "colorWithCGColor:"));
}

TEST(System, ACustomProfile)
{
    // A copy, so the edits reach System only through setProfile.
    auto profile = System::Profile::newest();
    profile.classOperations["NSColor"].erase("colorWithCGColor:");
    profile.foundationVersionNumber = 855.10;
    // An operation of a class the profile does not have is not answered.
    profile.classes.erase("NSAppearance");
    System::setProfile(profile);
    EXPECT_FALSE(System::classRespondsToSelector("NSColor", "colorWithCGColor:"));
    EXPECT_FALSE(System::classRespondsToSelector("NSAppearance", "appearanceNamed:"));
    EXPECT_DOUBLE_EQ(System::foundationVersionNumber(), 855.10);
    EXPECT_TRUE(System::classExists("NSVisualEffectView"));
}

}
