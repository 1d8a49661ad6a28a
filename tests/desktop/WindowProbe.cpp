// A program with one real window on the desktop, for the desktop tests: a title-bar window from an
// interface file holding a view of a known colour that reports the input it gets. Commands on
// standard input, one a line:
//   open           load the window and bring it to the front (once)
//   frame          print the window's frame and state
//   burst N        ask the view for N redraws in one turn, then print what that drew and painted
//   quit           leave the run loop (so does the end of input)
// Everything it sees is logged as "probe: ..." lines.

#include "ProbeInput.h"

#include <kit/NVYosemiteWindow.h>

#include <platform/foundation/Bundle.h>
#include <platform/foundation/Log.h>
#include <platform/foundation/RunLoop.h>
#include <platform/ui/Window.h>
#include <platform/graphics/GraphicsContext.h>
#include <platform/qt/QtBackend.h>
#include <platform/qt/TopLevelWindow.h>
#include <platform/ui/Event.h>
#include <platform/ui/View.h>
#include <platform/ui/WindowController.h>


#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// A plain fill of the probe's colour that logs the input it receives, in its own coordinates.
class ProbeView final : public ns::View {
    NS_MAKEABLE_OBJECT(ProbeView, ns::View)
public:
    std::uint64_t draws = 0;

    void drawRect(ns::Rect dirtyRect) override
    {
        ++draws;
        auto* context = ns::GraphicsContext::current();
        context->setFillColor(ns::Color::deviceRGB(0.2, 0.4, 0.8, 1));
        context->fillRect(dirtyRect);
    }

    void mouseDown(const ns::Event& event) override { report("mouseDown", event); }
    void mouseUp(const ns::Event& event) override { report("mouseUp", event); }
    void rightMouseDown(const ns::Event& event) override { report("rightMouseDown", event); }
    void rightMouseUp(const ns::Event& event) override { report("rightMouseUp", event); }
    void scrollWheel(const ns::Event& event) override
    {
        ns::log("probe: scrollWheel %.1f %.1f flags %ld", event.scrollingDeltaX(), event.scrollingDeltaY(), static_cast<long>(event.modifierFlags()));
    }
    void keyDown(const ns::Event& event) override
    {
        ns::log("probe: keyDown '%@' flags %ld code %ld", event.characters(), static_cast<long>(event.modifierFlags()),
            static_cast<long>(event.keyCode()));
    }

private:
    void report(const char* what, const ns::Event& event)
    {
        ns::Point p = convertPointFromView(event.locationInWindow(), nullptr);
        ns::log("probe: %@ at %.1f %.1f clicks %ld flags %ld", std::string(what), p.x, p.y, static_cast<long>(event.clickCount()),
            static_cast<long>(event.modifierFlags()));
    }
};

class ProbeController final : public ns::WindowController, public ns::WindowDelegate {
    NS_OBJECT(ProbeController, ns::WindowController)
public:
    ProbeController() : ns::WindowController("ProbeWindow") { }

    std::shared_ptr<ProbeView> target;

    bool setInterfaceReference(const std::string& name, const std::shared_ptr<ns::Object>& object) override
    {
        if (name != "target")
            return ns::WindowController::setInterfaceReference(name, object);
        target = std::dynamic_pointer_cast<ProbeView>(object);
        return target != nullptr;
    }

    bool windowShouldClose(ns::Window&) override
    {
        ns::log("probe: should close");
        return true;
    }
    void windowDidResignKey(ns::Window&) override { ns::log("probe: resigned key"); }
};

struct Probe {
    std::shared_ptr<ProbeController> controller;
    std::unique_ptr<dw::desktop::ProbeInput> input;

    std::uint64_t paints() const
    {
        auto window = controller ? controller->window() : nullptr;
        auto* backend = ns::qt::QtBackend::active();
        const auto* topLevel = window && backend ? backend->topLevelFor(window->windowNumber()) : nullptr;
        return topLevel ? topLevel->paintCount() : 0;
    }

    void open()
    {
        if (controller)
            return;
        controller = std::make_shared<ProbeController>();
        auto window = controller->window();
        if (!window || !controller->target) {
            ns::log("probe: the window did not load");
            return;
        }
        window->setDelegate(std::static_pointer_cast<ns::WindowDelegate>(controller));
        window->makeFirstResponder(controller->target);
        controller->showWindow();
        ns::log("probe: opened");
    }

    void printFrame()
    {
        auto window = controller ? controller->window() : nullptr;
        if (!window)
            return;
        auto f = window->frame();
        ns::log("probe: frame %.0f %.0f %.0f %.0f visible %ld key %ld miniaturized %ld", f.minX(), f.minY(), f.width(), f.height(),
            static_cast<long>(window->isVisible()), static_cast<long>(window->isKeyWindow()), static_cast<long>(window->isMiniaturized()));
    }

    void burst(long count)
    {
        if (!controller || !controller->target)
            return;
        auto view = controller->target;
        std::uint64_t draws = view->draws, painted = paints();
        for (long i = 0; i < count; ++i)
            view->setNeedsDisplay(true);
        // Runs in the next turn, after this turn's display pass.
        ns::RunLoop::main().async([this, view, draws, painted] {
            ns::log("probe: burst drew %ld painted %ld", static_cast<long>(view->draws - draws), static_cast<long>(paints() - painted));
        });
    }

    void perform(const std::string& line)
    {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "open") {
            open();
        } else if (command == "frame") {
            printFrame();
        } else if (command == "burst") {
            long count = 0;
            words >> count;
            burst(count);
        } else if (command == "quit") {
            input.reset();
            ns::RunLoop::main().stop();
        } else if (!command.empty()) {
            ns::log("probe: unknown command %@", command);
        }
    }

    void didFinishLaunching()
    {
        input = std::make_unique<dw::desktop::ProbeInput>([this](const std::string& line) { perform(line); }, [this] { perform("quit"); });
        ns::log("probe: ready");
    }
};

}

int main(int argc, char** argv)
{
    // Made by name from the interface file: registered before it is read.
    static_cast<void>(NVYosemiteWindow::staticClassInfo());
    ns::Bundle::setMainBundleResourcePath(DW_PROBE_RESOURCES);
    Probe probe;
    int status = ns::qt::runApplication(argc, argv, [&probe] { probe.didFinishLaunching(); });
    probe.controller.reset();
    return status;
}
