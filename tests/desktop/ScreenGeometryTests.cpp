#include <platform/qt/ScreenGeometry.h>

#include <gtest/gtest.h>

namespace {

TEST(ScreenGeometry, FramesFlipAroundTheMainScreensBottomEdge)
{
    struct Case {
        QRect main;
        QRect qt;
        ns::Rect ns;
    };
    for (const auto& c : {
             Case { { 0, 0, 1920, 1080 }, { 0, 0, 1920, 1080 }, ns::makeRect(0, 0, 1920, 1080) },
             // A lower screen to the right, bottom-aligned with the main one.
             Case { { 0, 0, 1920, 1080 }, { 1920, 312, 1280, 768 }, ns::makeRect(1920, 0, 1280, 768) },
             // Above the main screen, and left of it.
             Case { { 0, 0, 1920, 1080 }, { 0, -900, 1440, 900 }, ns::makeRect(0, 1080, 1440, 900) },
             Case { { 0, 0, 1920, 1080 }, { -1280, 0, 1280, 1024 }, ns::makeRect(-1280, 56, 1280, 1024) },
             // The main screen need not sit at Qt's origin.
             Case { { 1280, 200, 1920, 1080 }, { 1280, 200, 1920, 1080 }, ns::makeRect(1280, 0, 1920, 1080) },
         }) {
        EXPECT_EQ(ns::qt::nsRectFromQt(c.qt, c.main), c.ns);
        EXPECT_EQ(ns::qt::qtRectFromNs(c.ns, c.main), c.qt);
    }
}

TEST(ScreenGeometry, FractionalFramesRoundToThePixelsTheyCover)
{
    QRect main(0, 0, 1000, 800);
    EXPECT_EQ(ns::qt::qtRectFromNs(ns::makeRect(10.4, 20.6, 99.9, 50.2), main), QRect(10, 729, 100, 50));
}

}
