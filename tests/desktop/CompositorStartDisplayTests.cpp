// The program waits for a compositing manager, and one starts: the screen must never show the
// tint as solid colour while the manager gets going.

#include "DesktopSession.h"

#include <core/ColorUtilities.h>

#include <platform/graphics/Color.h>

#include <gtest/gtest.h>

using namespace dw::desktop;

namespace {

// Puts one running program, already waiting for a compositor, through six starts and stops of
// picom while a helper watches the pixel at 640 400. The helper gets the tint at full strength and
// the tint at 0.2 over white, so it can tell a solid flash from the blended result.
constexpr const char* kNoCompositorLine = "No compositing manager is running";
constexpr int kStarts = 6;

std::string rgbArgument(const Rgb& c)
{
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

using CompositorStartDisplayTest = DisplayTest;

TEST_F(CompositorStartDisplayTest, WhilePicomStartsTheTintIsNeverShownOpaque)
{
    const auto& c = nv_defaultColors()[4]->components();
    const Rgb opaque = blend(c[0], c[1], c[2], 1, kWhite);
    const Rgb blended = blend(c[0], c[1], c[2], 0.2, kWhite);
    ASSERT_TRUE(session.startBackground());
    session.storeQuietSettings();
    auto* program = session.startProgram();
    ASSERT_TRUE(program);
    ASSERT_TRUE(program->waitForOutput(kNoCompositorLine)) << program->output();

    for (int start = 0; start < kStarts; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        // The watcher must report that it is watching before picom starts, or the first frames
        // could pass unseen.
        auto* watcher = session.startClient("watch-" + std::to_string(start),
            { helperPath(), "watch-opaque", "640", "400", rgbArgument(opaque), rgbArgument(blended) });
        ASSERT_TRUE(watcher && watcher->waitForOutput("watching"));
        ASSERT_TRUE(session.startCompositor("picom"));
        EXPECT_EQ(watcher->waitForExit(), 0) << "the tint did not appear: " << watcher->output();
        EXPECT_EQ(watcher->count("opaque 0.0 ms"), 1u) << watcher->output();

        // The next round needs the starting state again: no compositor, and plain white at the
        // watched pixel.
        ASSERT_TRUE(session.stopCompositor());
        expectPixel(640, 400, kWhite);
    }
}

}
