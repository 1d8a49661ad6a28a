// The main window as the program shows it, for the desktop tests: the real settings object and the
// real engine, started from the stored settings. Commands on standard input, one a line:
//   open           show the main window (once)
//   layout         print the window's frame and where the module list's rows, the first colour
//                  swatch and the opacity slider are on the screen (device pixels from its top left)
//   quit           leave the run loop (so does the end of input)

#include "ProbeInput.h"

#include <app/Launch.h>
#include <app/XSColorRadioButton.h>
#include <app/XSMainWindowController.h>
#include <app/XSPreferencesModule.h>

#include <platform/Log.h>
#include <platform/RunLoop.h>
#include <platform/Screen.h>
#include <platform/Window.h>
#include <platform/qt/QtBackend.h>
#include <platform/ui/Slider.h>
#include <platform/ui/TableView.h>


#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

struct Probe {
    std::shared_ptr<XSMainWindowController> controller;
    std::unique_ptr<dw::desktop::ProbeInput> input;

    void open()
    {
        if (controller)
            return;
        controller = NVWindowController::controller<XSMainWindowController>();
        controller->actuallyShowWindow();
        ns::log("probe: opened");
    }

    // A point of `view` in device pixels from the top left of the (only) screen.
    void printPoint(const std::string& what, const ns::View& view, ns::Point point) const
    {
        auto window = controller->window();
        ns::Rect inWindow = view.convertRectToView(ns::Rect { point, { 0, 0 } }, nullptr);
        ns::Rect frame = window->frame();
        auto screen = ns::Screen::mainScreen();
        double screenHeight = screen ? screen->frame().height() : 0;
        double scale = window->backingScaleFactor();
        ns::log("probe: spot %@ %.0f %.0f", what, std::floor((frame.minX() + inWindow.minX()) * scale),
            std::floor((screenHeight - (frame.minY() + inWindow.minY())) * scale));
    }
    void printCentre(const std::string& what, const ns::View& view, ns::Rect rect) const
    {
        printPoint(what, view, { rect.minX() + rect.width() / 2, rect.minY() + rect.height() / 2 });
    }

    void layout()
    {
        if (!controller || !controller->window())
            return;
        auto frame = controller->window()->frame();
        std::string line = "probe: layout frame " + std::to_string(std::lround(frame.minX())) + " " + std::to_string(std::lround(frame.minY())) + " "
            + std::to_string(std::lround(frame.width())) + " " + std::to_string(std::lround(frame.height()));
        auto& table = *controller->tableView();
        for (long row = 0; row < table.numberOfRows(); ++row)
            printCentre("row" + std::to_string(row), table, table.rectOfRow(row));
        if (auto page = std::dynamic_pointer_cast<XSPreferencesModule>(controller->currentModule())) {
            auto& swatch = *page->colorOptions()[0];
            printCentre("swatch0", swatch, swatch.bounds());
            auto& slider = *page->alphaSlider();
            printPoint("knob", slider, slider.knobCentre());
            ns::Rect bounds = slider.bounds();
            printPoint("sliderend", slider, { bounds.maxX() - 1, bounds.minY() + bounds.height() / 2 });
        }
        ns::log("%@ title %@", line, controller->window()->title());
    }

    void perform(const std::string& line)
    {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "open")
            open();
        else if (command == "layout")
            layout();
        else if (command == "quit") {
            input.reset();
            ns::RunLoop::main().stop();
        } else if (!command.empty())
            ns::log("probe: unknown command %@", command);
    }

    void didFinishLaunching()
    {
        launchTint();
        input = std::make_unique<dw::desktop::ProbeInput>([this](const std::string& line) { perform(line); }, [this] { perform("quit"); });
        ns::log("probe: ready");
    }
};

}

int main(int argc, char** argv)
{
    auto probe = std::make_shared<Probe>();
    int status = ns::qt::runApplication(argc, argv, [&probe] { probe->didFinishLaunching(); });
    probe->controller.reset();
    return status;
}
