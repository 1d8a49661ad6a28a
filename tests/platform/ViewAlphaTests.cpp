#include "../support/TestSupport.h"

#include <platform/graphics/RecordingContext.h>
#include <platform/ui/View.h>

using namespace ns;

namespace {

class FilledView : public View {
public:
    using View::View;
    bool ownAlpha = false;
    void drawRect(Rect) override { GraphicsContext::current()->fillRect(bounds()); }
    bool drawsItsOwnAlpha() const override { return ownAlpha; }
};

TEST(ViewAlpha, AFadedViewAndItsSubviewsDrawAtItsOpacity)
{
    auto root = std::make_shared<FilledView>(makeRect(0, 0, 100, 100));
    auto child = std::make_shared<FilledView>(makeRect(10, 10, 50, 50));
    auto grandchild = std::make_shared<FilledView>(makeRect(5, 5, 10, 10));
    root->addSubview(child);
    child->addSubview(grandchild);
    auto sibling = std::make_shared<FilledView>(makeRect(70, 70, 10, 10));
    root->addSubview(sibling);
    child->setAlphaValue(0.5);
    grandchild->setAlphaValue(0.5);

    auto alphas = [&] {
        RecordingContext context;
        GraphicsContext::CurrentScope scope(context);
        root->display();
        std::vector<double> seen;
        for (auto& op : context.drawings())
            seen.push_back(op.state.alpha);
        return seen;
    };
    // Root, child, grandchild, then the sibling after the faded branch is restored.
    EXPECT_EQ(alphas(), (std::vector { 1.0, 0.5, 0.25, 1.0 }));
    // A view that applies its alpha itself is not faded again; its subviews still are.
    child->ownAlpha = true;
    EXPECT_EQ(alphas(), (std::vector { 1.0, 1.0, 0.5, 1.0 }));
}

}
