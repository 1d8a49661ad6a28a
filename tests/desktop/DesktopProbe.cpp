// A stand-in for the program on a real display: it installs the Qt backend, lays one overlay panel
// over each screen as the tint engine does, and answers commands on standard input, one a line:
//   alpha A        set every panel's opacity at once
//   fade A S       animate it to A over S seconds
//   color R,G,B    give every panel that colour (components 0...1)
//   ignores 0|1    whether the panels let clicks through
//   hide           order the panels out (they stay built)
//   screens        print the screens the backend reports
//   wakeups        print how many turns of the run loop did work
//   quit           take the panels down and leave the run loop (so does the end of input)
// Options: --alpha A (0.2), --color R,G,B (the blue preset), --fade-in S (start at 0, fade to A).
// Everything it sees is logged as "probe: ..." lines; DW_PROBE_START_NS (Unix time in ns) makes
// it report the time from then to the first painted overlay.

#include "ProbeInput.h"

#include <platform/qt/QtBackend.h>

#include <platform/ui/AnimationContext.h>
#include <platform/foundation/Log.h>
#include <platform/foundation/NotificationCenter.h>
#include <platform/foundation/Notifications.h>
#include <platform/foundation/RunLoop.h>
#include <platform/foundation/Screen.h>
#include <platform/ui/Window.h>

#include <QCoreApplication>
#include <QEvent>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

double unixNanoseconds()
{
    return std::chrono::duration<double, std::nano>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Reports the first paint of any window, then leaves.
class FirstPaintReporter final : public QObject {
public:
    explicit FirstPaintReporter(double startNanoseconds) : m_start(startNanoseconds) { }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (!m_reported && event->type() == QEvent::Paint && object->isWidgetType()) {
            m_reported = true;
            ns::log("probe: first paint after %.1f ms", (unixNanoseconds() - m_start) / 1e6);
        }
        return false;
    }

private:
    double m_start;
    bool m_reported = false;
};

std::vector<double> numbers(const std::string& text)
{
    std::vector<double> values;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        values.push_back(std::strtod(part.c_str(), nullptr));
    return values;
}

struct Probe {
    ns::ColorRef color = ns::Color::deviceRGB(0.1686, 0.5176, 0.8235, 1);
    double alpha = 0.2;
    double fadeIn = 0;
    std::vector<std::shared_ptr<ns::Panel>> panels;
    std::unique_ptr<dw::desktop::ProbeInput> input;
    std::unique_ptr<FirstPaintReporter> paintReporter;

    void buildPanels()
    {
        for (auto& screen : ns::Screen::screens()) {
            auto panel = ns::Panel::make(screen->frame(), ns::WindowStyleMaskNonactivatingPanel, ns::BackingStoreType::Buffered, false);
            panel->setCollectionBehavior(329);
            panel->setHasShadow(false);
            panel->setIgnoresMouseEvents(true);
            panel->setLevel(ns::windowLevelForKey(ns::MaximumWindowLevelKey));
            panel->setBackgroundColor(color);
            panel->setAlphaValue(fadeIn > 0 ? 0 : alpha);
            panel->makeKeyAndOrderFront();
            panel->orderFrontRegardless();
            panels.push_back(panel);
        }
        if (fadeIn > 0)
            fadeTo(alpha, fadeIn);
    }

    void dropPanels()
    {
        for (auto& panel : panels)
            panel->orderOut();
        panels.clear();
    }

    void fadeTo(double target, double seconds)
    {
        ns::AnimationContext::runAnimationGroup([&](ns::AnimationContext& context) {
            context.setDuration(seconds);
            for (auto& panel : panels)
                panel->animator()->setAlphaValue(target);
        }, [target] { ns::log("probe: faded to %.2f", target); });
    }

    void printScreens()
    {
        auto records = ns::Backend::current().screens();
        ns::log("probe: %ld screens", static_cast<long>(records.size()));
        for (std::size_t i = 0; i < records.size(); ++i) {
            const auto& record = records[i];
            auto f = record.frame;
            std::string ids = record.info.productID
                ? ns::format("product %ld vendor %ld", { static_cast<long>(*record.info.productID), static_cast<long>(record.info.vendorID.value_or(0)) })
                : std::string("no ids");
            std::string name = record.info.productNames.empty() ? std::string("no name") : "name " + record.info.productNames.front().second;
            ns::log("probe: screen %ld frame %ld %ld %ld %ld number %ld %@ %@", static_cast<long>(i), static_cast<long>(f.minX()),
                static_cast<long>(f.minY()), static_cast<long>(f.width()), static_cast<long>(f.height()),
                static_cast<long>(record.displayNumber.value_or(0)), ids, name);
        }
    }

    void quit()
    {
        input.reset();
        paintReporter.reset();
        dropPanels();
        ns::RunLoop::main().stop();
    }

    void perform(const std::string& line)
    {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "alpha") {
            double value = 0;
            words >> value;
            for (auto& panel : panels)
                panel->setAlphaValue(value);
            ns::log("probe: alpha %.2f", value);
        } else if (command == "fade") {
            double value = 0;
            double seconds = 0;
            words >> value >> seconds;
            fadeTo(value, seconds);
        } else if (command == "color") {
            std::string rgbText;
            words >> rgbText;
            if (auto rgb = numbers(rgbText); rgb.size() == 3) {
                auto next = ns::Color::deviceRGB(rgb[0], rgb[1], rgb[2], 1);
                for (auto& panel : panels)
                    panel->setBackgroundColor(next);
                ns::log("probe: color %@", rgbText);
            }
        } else if (command == "ignores") {
            int ignores = 1;
            words >> ignores;
            for (auto& panel : panels)
                panel->setIgnoresMouseEvents(ignores != 0);
            ns::log("probe: ignores %ld", static_cast<long>(ignores));
        } else if (command == "hide") {
            for (auto& panel : panels)
                panel->orderOut();
            ns::log("probe: hidden");
        } else if (command == "screens") {
            printScreens();
        } else if (command == "wakeups") {
            ns::log("probe: wakeups %ld", static_cast<long>(ns::RunLoop::main().wakeUps()));
        } else if (command == "quit") {
            quit();
        } else if (!command.empty()) {
            ns::log("probe: unknown command %@", command);
        }
    }

    void didFinishLaunching()
    {
        if (const char* start = std::getenv("DW_PROBE_START_NS")) {
            paintReporter = std::make_unique<FirstPaintReporter>(std::strtod(start, nullptr));
            QCoreApplication::instance()->installEventFilter(paintReporter.get());
        }
        ns::NotificationCenter::defaultCenter().addObserver(ns::ApplicationDidChangeScreenParametersNotification, nullptr, [this](const ns::Notification&) {
            ns::log("probe: screens changed, %ld now", static_cast<long>(ns::Screen::screens().size()));
            dropPanels();
            buildPanels();
        });
        ns::NotificationCenter::workspaceCenter().addObserver(ns::WorkspaceWillSleepNotification, nullptr, [](const ns::Notification&) {
            ns::log("probe: will sleep");
        });
        ns::NotificationCenter::workspaceCenter().addObserver(ns::WorkspaceDidWakeNotification, nullptr, [](const ns::Notification&) {
            ns::log("probe: did wake");
        });
        input = std::make_unique<dw::desktop::ProbeInput>([this](const std::string& line) { perform(line); }, [this] { quit(); });
        buildPanels();
        ns::log("probe: ready with %ld panels", static_cast<long>(panels.size()));
    }
};

}

int main(int argc, char** argv)
{
    Probe probe;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--alpha")
            probe.alpha = std::strtod(argv[i + 1], nullptr);
        else if (option == "--fade-in")
            probe.fadeIn = std::strtod(argv[i + 1], nullptr);
        else if (auto rgb = numbers(argv[i + 1]); option == "--color" && rgb.size() == 3)
            probe.color = ns::Color::deviceRGB(rgb[0], rgb[1], rgb[2], 1);
    }
    return ns::qt::runApplication(argc, argv, [&probe] { probe.didFinishLaunching(); });
}
