/*
 * Checks that views which draw themselves can be built from interface text and come out with the
 * look the text gives them. The tests pass markup to the fixture's load, which wraps it in an
 * interface document and fails on anything written to stderr, then cast the objects they get back
 * and compare properties with the attributes. Two tests expect the view to change what the file
 * says: the title bar replaces its shadow colour, and the tinted view hands its background on to a
 * tint.
 */
#include "../support/TestSupport.h"

#include <kit/NVGradientView.h>
#include <kit/NVTintedVisualEffectView.h>
#include <kit/NVTitleBarView.h>
#include <kit/NVView.h>
#include <platform/foundation/System.h>
#include <platform/ui/InterfaceFile.h>
#include <platform/ui/ViewController.h>

using namespace ns;

namespace {

class CountingGradientView final : public NVGradientView {
    NS_MAKEABLE_OBJECT(CountingGradientView, NVGradientView)
public:
    void configure() override { ++configured; }
    int configured = 0;
};

class DrawnViewFileTest : public dw::test::HeadlessTest {
protected:
    // The top objects of the file, which must load without a log line.
    InterfaceFile::Objects load(const std::string& body)
    {
        // Capture starts just before parsing and is read just after it, so the comparison covers
        // what the load itself writes.
        testing::internal::CaptureStderr();
        auto objects = InterfaceFile::loadText("<?xml version=\"1.0\"?>\n<interface>\n" + body + "\n</interface>", "Drawn.nib", owner);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // A failed load becomes an empty list, which the callers' size and null checks report.
        return objects.value_or(InterfaceFile::Objects {});
    }
    template<class T>
    std::shared_ptr<T> first(const InterfaceFile::Objects& objects)
    {
        return objects.empty() ? nullptr : std::dynamic_pointer_cast<T>(objects.front());
    }

    std::shared_ptr<Responder> owner = std::make_shared<Responder>();
};

TEST_F(DrawnViewFileTest, NVViewTakesItsLookAndControllerFromTheFile)
{
    System::setProfile(System::Profile::v10_9());
    auto objects = load(R"(<ViewController id="controller"/>
<NVView frame="0 0 100 50" backgroundColor="1 0.5 0 1" borderColor="0 0 0 0.5" borderWidth="2" cornerRadius="6" viewController="#controller"/>)");
    ASSERT_EQ(objects.size(), 2u);
    auto controller = std::dynamic_pointer_cast<ViewController>(objects[0]);
    auto view = std::dynamic_pointer_cast<NVView>(objects[1]);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->backgroundColor()->components(), (std::vector<double> { 1, 0.5, 0, 1 }));
    EXPECT_EQ(view->borderColor()->alphaComponent(), 0.5);
    EXPECT_EQ(view->borderWidth(), 2);
    EXPECT_EQ(view->cornerRadius(), 6);
    EXPECT_EQ(view->viewController(), controller);
    // The reference must also put the controller into the responder chain, not merely store it.
    EXPECT_EQ(view->nextResponder(), controller);
}

TEST_F(DrawnViewFileTest, AGradientViewFromAFileIsConfiguredOnce)
{
    auto view = first<CountingGradientView>(load(R"(<CountingGradientView frame="0 0 10 10" startColor="1 1 1 1" endColor="0 0 0 1" isVertical="YES"/>)"));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->configured, 1);
    EXPECT_TRUE(view->isVertical());
}

TEST_F(DrawnViewFileTest, TheTitleBarsFileColoursAreReplaced)
{
    auto view = first<NVTitleBarView>(load(R"(<NVTitleBarView frame="0 0 200 22" shadowColor="1 0 0 1"/>)"));
    ASSERT_TRUE(view);
    // The file's red must not survive. The alpha is 0.8f widened to double, which differs from the
    // literal 0.8, so the exact comparison needs the cast.
    EXPECT_EQ(view->shadowColor()->components(), (std::vector<double> { 0.549, 0.549, 0.549, double(0.8f) }));
    ASSERT_TRUE(view->gradient());
}

TEST_F(DrawnViewFileTest, TheTintComesFromTheFilesBackgroundAndTheFilesSubviewsStayOnTop)
{
    auto view = first<NVTintedVisualEffectView>(load(R"(<NVTintedVisualEffectView frame="0 0 300 200" backgroundColor="0.5 0.25 0 1">
  <NVView frame="10 10 50 20" identifier="label"/>
</NVTintedVisualEffectView>)"));
    ASSERT_TRUE(view);
    ASSERT_EQ(view->subviews().size(), 2u);
    // Subviews run from back to front, so the label at index 1 lies over the effect view at index
    // 0.
    EXPECT_EQ(view->subviews()[1]->identifier(), "label");
    auto effect = std::dynamic_pointer_cast<VisualEffectView>(view->subviews()[0]);
    ASSERT_TRUE(effect);
    auto tint = std::dynamic_pointer_cast<NVGradientView>(effect->subviews().at(0));
    ASSERT_TRUE(tint);
    // The file's background supplies the first three components, while its alpha of 1 gives way to
    // 0.3.
    EXPECT_EQ(tint->startColor()->components(), (std::vector<double> { 0.5, 0.25, 0, double(0.3f) }));
    EXPECT_EQ(view->backgroundColor(), nullptr);
}

}
