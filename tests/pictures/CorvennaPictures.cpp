/*
 * Pictures the welcome window with run at login off and on, drawing the whole frame including the
 * title bar.
 */
#include "Pictures.h"

#include <platform/ui/Window.h>
#include <platform/corvenna/NVCWelcomeWindowController.h>
#include <platform/ui/FrameView.h>

namespace dw::pictures {

using namespace ns;

std::vector<Picture> corvennaPictures()
{
    std::vector<Picture> result;
    for (bool runsAtLogin : { false, true }) {
        // The flag is captured by value because drawing happens after the loop has ended. Without
        // a window the picture stays empty.
        result.push_back({ runsAtLogin ? "welcome-window-runs-at-login" : "welcome-window", { 440, 240 + Window::TitleBarHeight },
            [runsAtLogin](GraphicsContext& context) {
                auto controller = std::make_shared<NVCWelcomeWindowController>();
                auto window = controller->window();
                if (!window)
                    return;
                controller->configureRunAtLogin(true, runsAtLogin);
                drawView(context, *window->frameView());
            } });
    }
    return result;
}

}
