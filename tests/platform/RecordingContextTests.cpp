/*
 * Checks that the recording context notes drawing calls together with the graphics state they were
 * made under, which lets other code be tested without pixels. Calls go in as for a real context;
 * drawings() then gives the drawing operations with their state, and kinds() the sequence of
 * recorded operations. The last test covers the scopes that decide which context is current.
 */
#include <platform/graphics/RecordingContext.h>

#include <gtest/gtest.h>

using namespace ns;
using Kind = RecordingContext::Kind;

namespace {

TEST(RecordingContext, EachDrawingCarriesTheStateInForce)
{
    RecordingContext context;
    auto red = Color::deviceRGB(1, 0, 0, 1);
    auto blue = Color::deviceRGB(0, 0, 1, 0.5);
    Shadow shadow { { 0, -2 }, 4, nullptr };

    // What is set from here on lasts until the restore, so the first two drawings carry it and the
    // third does not.
    context.saveGraphicsState();
    context.setFillColor(red);
    context.setStrokeColor(blue);
    context.setShadow(shadow);
    context.concat(AffineTransform::translation(10, 20));
    context.fillRect(makeRect(0, 0, 5, 5));
    auto path = BezierPath::rect(makeRect(1, 1, 2, 2));
    // The line width belongs to the path, not to the context's state, and is read back from the
    // recorded path.
    path.setLineWidth(3);
    context.strokePath(path);
    context.restoreGraphicsState();
    context.fillPath(path);

    // Only the three drawings are listed here. The fill colour after the restore has two
    // components, grey 0 and alpha 1, which is opaque black.
    auto drawn = context.drawings();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].state.fillColor, red);
    EXPECT_EQ(drawn[0].state.shadow, shadow);
    EXPECT_EQ(drawn[0].state.transform, AffineTransform::translation(10, 20));
    EXPECT_EQ(drawn[1].state.strokeColor, blue);
    EXPECT_EQ(drawn[1].path.lineWidth(), 3);
    // Restored: black, no shadow, identity.
    EXPECT_EQ(drawn[2].state.fillColor->components(), (std::vector<double> { 0, 1 }));
    EXPECT_FALSE(drawn[2].state.shadow);
    EXPECT_EQ(drawn[2].state.transform, AffineTransform::identity());
    // Saving, restoring and concat are recorded as operations too, but setting a colour or a
    // shadow shows only in the state of later drawings.
    EXPECT_EQ(context.kinds(), (std::vector<Kind> { Kind::Save, Kind::Concat, Kind::FillRect, Kind::StrokePath, Kind::Restore, Kind::FillPath }));
}

TEST(RecordingContext, ConcatAppliesTheNewTransformFirst)
{
    RecordingContext context;
    context.concat(AffineTransform::translation(100, 0));
    context.concat(AffineTransform::scale(2, 2));
    // The point is scaled to (2, 2) and then moved to (102, 2). In the other order it would be
    // moved first and end at (202, 2).
    EXPECT_EQ(context.currentTransform().apply({ 1, 1 }), (Point { 102, 2 }));
}

TEST(RecordingContext, ClipsIntersectInBaseCoordinatesAndRestoreWithTheirState)
{
    RecordingContext context;
    context.saveGraphicsState();
    context.concat(AffineTransform::translation(10, 10));
    context.clipToRect(makeRect(0, 0, 50, 50));
    context.concat(AffineTransform::scale(2, 2));
    // The first clip covers 10 to 60 on both axes. This one is doubled and then moved by 10, so it
    // spans 30 to 230 across and 30 to 40 up. The overlap starts at (30, 30) and measures 30 by
    // 10.
    context.clipToRect(makeRect(10, 10, 100, 5));
    context.fillRect(makeRect(0, 0, 1, 1));
    context.restoreGraphicsState();
    // An unbalanced restore changes nothing.
    context.restoreGraphicsState();
    context.fillRect(makeRect(0, 0, 1, 1));

    auto drawn = context.drawings();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].state.clip, makeRect(30, 30, 30, 10));
    // With the state restored there is no clip at all, rather than an empty one.
    EXPECT_FALSE(drawn[1].state.clip);
}

TEST(RecordingContext, ImagesGradientsAndTextKeepWhatTheyWereGiven)
{
    RecordingContext context;
    // The size is given along with the path, so the test needs no such file on disk.
    auto image = std::make_shared<const Image>("/nowhere/x.png", Size { 8, 4 });
    auto gradient = Gradient::withColors({ Color::calibratedWhite(1, 1), Color::calibratedWhite(0, 1) });
    context.drawImage(*image, makeRect(0, 0, 16, 8), zeroRect(), CompositingOperation::SourceOver, 0.5);
    context.drawGradient(*gradient, BezierPath::oval(makeRect(0, 0, 4, 4)), -90);
    TextAttributes attributes { Font::boldSystemFontOfSize(11), Color::deviceRGB(0, 1, 0, 1) };
    context.drawText("Hello", { 3, 4 }, attributes);

    auto drawn = context.drawings();
    ASSERT_EQ(drawn.size(), 3u);
    // This compares pointers: the recording has to refer to the very image that was drawn, not to
    // an equal copy. The same goes for the gradient below.
    EXPECT_EQ(drawn[0].image, image);
    EXPECT_EQ(drawn[0].fraction, 0.5);
    EXPECT_EQ(drawn[0].rect, makeRect(0, 0, 16, 8));
    EXPECT_EQ(drawn[1].kind, Kind::GradientInPath);
    EXPECT_EQ(drawn[1].gradient, gradient);
    EXPECT_EQ(drawn[1].angle, -90);
    EXPECT_EQ(drawn[2].text, "Hello");
    EXPECT_EQ(drawn[2].attributes, attributes);
}

TEST(GraphicsContext, CurrentScopesNest)
{
    RecordingContext outer, inner;
    EXPECT_EQ(GraphicsContext::current(), nullptr);
    {
        // Each scope puts back the previous context when it is destroyed, so the braces decide
        // when that happens. The inner scope has to end first.
        GraphicsContext::CurrentScope a(outer);
        {
            GraphicsContext::CurrentScope b(inner);
            EXPECT_EQ(GraphicsContext::current(), &inner);
        }
        EXPECT_EQ(GraphicsContext::current(), &outer);
    }
    EXPECT_EQ(GraphicsContext::current(), nullptr);
}

}
