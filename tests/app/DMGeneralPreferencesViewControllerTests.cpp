/*
 * Checks when the general page refreshes its controls and that each refresh runs with an animation
 * duration of zero. A recording subclass overrides the load and refresh hooks, and the test makes
 * the appearance and awakeFromNib() calls by hand.
 */
#include "../support/TestSupport.h"

#include <app/DMGeneralPreferencesViewController.h>

#include <platform/ui/AnimationContext.h>

namespace {

// A page on the template that writes down each refresh and the duration animations would take then.
class RecordingPage final : public DMGeneralPreferencesViewController {
public:
    std::vector<double> refreshes;
    int loads = 0;
    void nv_viewDidLoad() override { ++loads; }
    // Reads the duration during the refresh, because it is back at the default once the refresh is
    // over.
    void updateUI() override { refreshes.push_back(ns::AnimationContext::currentContext()->duration()); }
};

class DMGeneralPreferencesTest : public dw::test::HeadlessTest { };

TEST_F(DMGeneralPreferencesTest, TheLoadAndEachLaterAppearanceRefreshWithoutAnimation)
{
    auto page = std::make_shared<RecordingPage>();
    page->nv_viewWillAppear();
    EXPECT_TRUE(page->refreshes.empty()) << "the first appearance comes before the load";
    EXPECT_FALSE(page->nv_isLoaded());

    page->awakeFromNib();
    EXPECT_EQ(page->loads, 1);
    EXPECT_EQ(page->refreshes, std::vector<double> { 0 });
    EXPECT_TRUE(page->nv_isLoaded());

    page->nv_viewWillAppear();
    page->nv_viewWillAppear();
    // One zero from the load and one from each of the two later appearances; the appearance before
    // the load added none.
    EXPECT_EQ(page->refreshes, (std::vector<double> { 0, 0, 0 }));
    // Outside the refreshes animations keep their usual duration.
    EXPECT_DOUBLE_EQ(ns::AnimationContext::currentContext()->duration(), ns::AnimationContext::DefaultDuration);
    EXPECT_TRUE(page->refreshIntervals().empty() && page->soundNames().empty());
}

}
