#include "Pictures.h"

#include <app/XSMainWindowController.h>

#include <kit/NVModuleViewController.h>
#include <platform/ui/Backend.h>
#include <platform/foundation/RunLoop.h>
#include <platform/ui/Window.h>
#include <platform/ui/FrameView.h>

#include <cstdlib>

namespace dw::pictures {

using namespace ns;

namespace {

// The main window on one of its pages, over one screen or two (the screen chooser shows with two).
void mainWindow(GraphicsContext& context, const std::filesystem::path& scratch, long row, int screens)
{
    // The settings object must never read or write the user's own settings.
    auto config = scratch / "config";
    std::filesystem::create_directories(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::vector<ScreenRecord> records;
    for (int i = 0; i < screens; ++i)
        records.push_back({ makeRect(1280.0 * i, 0, 1280, 800), static_cast<std::uint32_t>(i + 1), { 0x10 + i, 0x0600, {} } });
    if (auto backend = HeadlessBackend::active())
        backend->setScreens(records);

    auto controller = NVWindowController::controller<XSMainWindowController>();
    auto window = controller->window();
    if (!window)
        return;
    controller->selectModuleAtRow(row);
    // The window takes the page's size in an animated resize, carried out by the run loop.
    RunLoop::main().runFor(Window::AnimationResizeTime + 0.05);
    drawView(context, *window->frameView());
    window->orderOut();
}

}

std::vector<Picture> mainWindowPictures(const std::filesystem::path& scratch)
{
    std::vector<Picture> result;
    const struct {
        const char* page;
        long row;
        double height[2];
    } pages[] = { { "welcome", 0, { 322, 322 } }, { "preferences", 1, { 436, 516 } }, { "about", 2, { 322, 322 } } };
    for (auto& page : pages) {
        for (int screens : { 1, 2 }) {
            std::string name = std::string("mainwindow-") + page.page + (screens == 1 ? "-one-screen" : "-two-screens");
            long row = page.row;
            result.push_back({ name, { 640, page.height[screens - 1] },
                [scratch, row, screens](GraphicsContext& context) { mainWindow(context, scratch, row, screens); } });
        }
    }
    return result;
}

}
