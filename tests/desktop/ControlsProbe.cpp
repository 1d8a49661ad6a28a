// A program with the kit's controls in one real window, for the desktop tests: a switch, a rounded
// button, a hover button, three colour swatches and a table of 20 rows in a scroll view. Commands
// on standard input, one a line:
//   open           build the window and bring it to the front (once)
//   layout         print where each control's centre is on the screen (device pixels from its top
//                  left)
//   state          print the controls' state, the stored switch value and the cursor shown
//   resign         make the window stop being the key window
//   disable        disable the switch and the rounded button
//   slide          flip the switch as a click does and, when its slide has ended, print how often
//                  the window painted meanwhile and the CPU time it took
//   quit           leave the run loop (so does the end of input)
// What the controls do is logged as "probe: ..." lines.

#include "ProbeInput.h"

#include <app/XSColorRadioButton.h>
#include <kit/DDSwitchView.h>
#include <kit/NVBlueYosemiteButtonCell.h>
#include <kit/NVButton.h>
#include <kit/NVYosemiteButton.h>

#include <platform/foundation/Bundle.h>
#include <platform/foundation/Log.h>
#include <platform/foundation/RunLoop.h>
#include <platform/foundation/Screen.h>
#include <platform/foundation/UserDefaults.h>
#include <platform/ui/Window.h>
#include <platform/qt/QtBackend.h>
#include <platform/qt/TopLevelWindow.h>
#include <platform/ui/Cursor.h>
#include <platform/ui/ScrollView.h>
#include <platform/ui/TableColumn.h>
#include <platform/ui/TableView.h>
#include <platform/ui/TextField.h>

#include <QCursor>

#include <cmath>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Builds one window of controls and turns text commands into calls on them, answering through the
// log. Commands arrive through the input reader and go to perform(), which picks the method; the
// controls report back through named actions and the switch's callback. Everything hangs on one
// shared Probe object, whose window pointer stays null until "open" and guards the commands that
// need a window. A slide is measured in two halves: counters are stored when it begins and
// compared once the switch reports its end.
constexpr long kRows = 20;
constexpr double kRowHeight = 30;

// CPU time used by all threads of the process so far. Only the difference of two readings is of
// use.
double processCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// One object serves the table as both data source and delegate: it supplies the row count and a
// label for each row, and logs the selection when it changes. The tests read the row's index,
// counted from 0, from that log line.
class Rows final : public ns::Object, public ns::TableViewDataSource, public ns::TableViewDelegate {
    NS_OBJECT(Rows, ns::Object)
public:
    long numberOfRowsInTableView(ns::TableView&) override { return kRows; }
    std::shared_ptr<ns::View> viewForTableColumn(ns::TableView&, const std::shared_ptr<ns::TableColumn>&, long row) override
    {
        auto label = std::make_shared<ns::TextField>(ns::makeRect(0, 0, 180, kRowHeight - 8));
        label->setStringValue("Row " + std::to_string(row));
        return label;
    }
    void tableViewSelectionDidChange(ns::TableView& table) override { ns::log("probe: row selected %ld", table.selectedRow()); }
};

// A Responder, so that it can be the target of the controls' actions. It has to be owned by a
// shared_ptr, because open() takes one to itself from shared_from_this().
struct Probe : ns::Responder {
    std::shared_ptr<ns::Window> window;
    std::shared_ptr<DDSwitchView> toggle;
    std::shared_ptr<NVYosemiteButton> button;
    std::shared_ptr<NVButton> hover;
    std::vector<std::shared_ptr<XSColorRadioButton>> swatches;
    std::shared_ptr<ns::ScrollView> scroll;
    std::shared_ptr<ns::TableView> table;
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::unique_ptr<dw::desktop::ProbeInput> input;

    // The paint count and CPU time at the start of a slide, to be subtracted from the readings at
    // its end.
    struct Slide {
        std::uint64_t paints = 0;
        double cpu = 0;
    };
    // Set only while a slide is being measured, so it also tells whether one is running.
    std::optional<Slide> slide;

    Probe()
    {
        // The names here must match the strings given to setAction() in open(). The controls do
        // not exist yet at this point; the lambda looks at the switch only when the action is
        // sent.
        registerAction("switchDidChange:", [this](const std::shared_ptr<ns::Object>&) {
            ns::log("probe: switch action %@", std::string(toggle->isOn() ? "on" : "off"));
        });
        registerAction("press:", [](const std::shared_ptr<ns::Object>&) { ns::log("probe: pressed"); });
        registerAction("hover:", [](const std::shared_ptr<ns::Object>&) { ns::log("probe: hover pressed"); });
        registerAction("pickColor:", [this](const std::shared_ptr<ns::Object>& sender) {
            // All swatches share one action, so the sender's identity gives the index.
            for (std::size_t i = 0; i < swatches.size(); ++i)
                if (swatches[i] == sender)
                    ns::log("probe: swatch %ld chosen", static_cast<long>(i));
        });
    }

    // The Qt window behind the probe's window, looked up afresh at each call. It is null before
    // "open" or when no Qt backend is active, so callers have to check.
    const ns::qt::TopLevelWindow* topLevel() const
    {
        auto* backend = ns::qt::QtBackend::active();
        return window && backend ? backend->topLevelFor(window->windowNumber()) : nullptr;
    }
    std::uint64_t paints() const { return topLevel() ? topLevel()->paintCount() : 0; }

    // A second "open" does nothing, so the controls and their settings stay as they are.
    void open()
    {
        if (window)
            return;
        auto self = std::static_pointer_cast<ns::Responder>(shared_from_this());
        window = ns::Window::make(ns::makeRect(40, 40, 400, 300), ns::WindowStyleMaskTitled, ns::BackingStoreType::Buffered, false);
        window->setTitle("Controls");
        auto content = window->contentView();

        toggle = std::make_shared<DDSwitchView>(ns::makeRect(20, 250, 50, 28));
        // The identifier becomes part of the settings key: with "probe" the state is stored under
        // Switch_probe, the key the desktop test looks for in the file.
        toggle->setIdentifier("probe");
        content->addSubview(toggle);
        toggle->awakeFromNib();
        toggle->setPersistValue(true);
        toggle->setTarget(self);
        toggle->setAction("switchDidChange:");
        // Runs for clicks as well as for the "slide" command; finishSlide() returns at once when
        // no slide is being measured.
        toggle->setStateDidChangeBlock([this](DDSwitchView&, bool on) {
            ns::log("probe: switch callback %@", std::string(on ? "on" : "off"));
            finishSlide();
        });

        button = std::make_shared<NVYosemiteButton>(ns::makeRect(100, 250, 100, 28));
        button->setCell(std::make_shared<NVBlueYosemiteButtonCell>());
        button->setTitle("Press");
        content->addSubview(button);
        button->awakeFromNib();
        button->setTarget(self);
        button->setAction("press:");

        hover = std::make_shared<NVButton>(ns::makeRect(220, 250, 100, 26));
        hover->setTitle("Hover");
        content->addSubview(hover);
        hover->awakeFromNib();
        hover->setTarget(self);
        hover->setAction("hover:");

        const ns::ColorRef colors[] = { ns::Color::deviceRGB(1.0, 0.55, 0.1, 1), ns::Color::deviceRGB(0.2, 0.45, 0.95, 1),
            ns::Color::deviceRGB(0.85, 0.15, 0.45, 1) };
        // The swatches start at x 20, 50 and 80. The first begins selected, which the state line
        // shows as "swatches 100".
        for (int i = 0; i < 3; ++i) {
            auto swatch = std::make_shared<XSColorRadioButton>(ns::makeRect(20 + i * 30, 210, 22, 22));
            swatch->setCell(std::make_shared<XSColorRadioButtonCell>());
            swatch->buttonCell()->setBordered(false);
            swatch->setButtonType(ns::ButtonType::Radio);
            swatch->setColor(colors[i]);
            swatch->setState(i == 0 ? ns::ControlStateValueOn : ns::ControlStateValueOff);
            swatch->setTarget(self);
            swatch->setAction("pickColor:");
            content->addSubview(swatch);
            swatches.push_back(swatch);
        }

        scroll = std::make_shared<ns::ScrollView>(ns::makeRect(20, 20, 200, 150));
        // The table is 20 rows of 30 points, 600 in all, inside a view 150 high: five rows show at
        // a time and the rest must be scrolled to.
        table = std::make_shared<ns::TableView>(ns::makeRect(0, 0, 200, kRows * kRowHeight));
        table->addTableColumn(std::make_shared<ns::TableColumn>("row", 200));
        table->setRowHeight(kRowHeight);
        table->setDataSource(rows);
        table->setDelegate(rows);
        content->addSubview(scroll);
        scroll->setDocumentView(table);
        table->reloadData();

        window->makeKeyAndOrderFront();
        // Logged last, because the tests take this line as the sign that commands needing a window
        // can follow.
        ns::log("probe: opened");
    }

    // The centre of a rectangle of `view` in device pixels from the top left of the (only) screen.
    void printCentre(const std::string& what, const ns::View& view, ns::Rect rect) const
    {
        // A null target view means the window's own coordinates.
        ns::Rect inWindow = view.convertRectToView(rect, nullptr);
        ns::Rect frame = window->frame();
        auto screen = ns::Screen::mainScreen();
        double screenHeight = screen ? screen->frame().height() : 0;
        double x = frame.minX() + inWindow.minX() + inWindow.width() / 2;
        // Window and screen coordinates grow upwards from the bottom left, while the pointer's
        // grow downwards from the top, hence the subtraction. With the window at 40 40, a middle
        // at 45 264 inside it and a screen 800 points high, the result is 85 496, or 170 992 at
        // scale 2.
        double y = screenHeight - (frame.minY() + inWindow.minY() + inWindow.height() / 2);
        double scale = window->backingScaleFactor();
        ns::log("probe: %@ %.0f %.0f", what, std::floor(x * scale), std::floor(y * scale));
    }

    void layout()
    {
        if (!window)
            return;
        printCentre("centre switch", *toggle, toggle->bounds());
        printCentre("centre button", *button, button->bounds());
        printCentre("centre hover", *hover, hover->bounds());
        for (std::size_t i = 0; i < swatches.size(); ++i)
            printCentre("centre swatch" + std::to_string(i), *swatches[i], swatches[i]->bounds());
        printCentre("centre scroll", *scroll, scroll->bounds());
        // The knob at either end of its slide.
        printCentre("knob on", *toggle, toggle->handleOnFrame());
        printCentre("knob off", *toggle, toggle->handleOffFrame());
        // Has to come after the positions: the test waits for this line and then reads the ones
        // before it.
        ns::log("probe: laid out scale %.0f", window->backingScaleFactor());
    }

    // Puts everything on one line, so a test sees values from a single moment. The tests match
    // pieces that span several fields, such as "row 2 scrolled 0 ", so the wording and the order
    // of the fields must stay in step with them.
    void state()
    {
        if (!window)
            return;
        // A missing value is reported as "none", which tells a switch that was never stored from
        // one stored as off.
        auto stored = ns::UserDefaults::standardUserDefaults().objectForKey(toggle->defaultsKey());
        std::string swatchStates;
        for (auto& swatch : swatches)
            swatchStates += std::to_string(swatch->state());
        const auto* shown = topLevel();
        auto hoverCell = std::dynamic_pointer_cast<NVButtonCell>(hover->cell());
        auto buttonCell = std::dynamic_pointer_cast<NVYosemiteButtonCell>(button->cell());
        // "cursor" is the kit's current cursor and "shown" the one set on the Qt window; they are
        // printed separately so that a test notices when the two disagree.
        bool hand = shown && shown->cursor().shape() == Qt::PointingHandCursor;
        ns::log("probe: state switch %@ stored %@ swatches %@ row %ld scrolled %.0f cursor %@ shown %@ hovered %@ pressed %@ key %@", std::string(toggle->isOn() ? "on" : "off"),
            std::string(stored.isNone() ? "none" : stored.boolValue() ? "on" : "off"), swatchStates, table->selectedRow(),
            scroll->documentVisibleRect().minY(),
            std::string(ns::Cursor::currentCursor()->kind() == ns::Cursor::Kind::PointingHand ? "hand" : "arrow"), std::string(hand ? "hand" : "arrow"),
            std::string(hoverCell && hoverCell->hovered() ? "yes" : "no"), std::string(buttonCell && buttonCell->mouseDown() ? "yes" : "no"),
            std::string(window->isKeyWindow() ? "yes" : "no"));
    }

    void beginSlide()
    {
        // A slide already running is left alone, as a second start would overwrite its first
        // readings.
        if (!window || slide)
            return;
        // Must be stored before the switch is flipped: the switch's callback finds the slide
        // through it, and paints caused by the flip have to count.
        slide = Slide { paints(), processCpuSeconds() };
        toggle->setOn(!toggle->isOn(), false);
    }

    void finishSlide()
    {
        if (!slide)
            return;
        // The distinct device-pixel positions the knob passes after the one it starts from.
        double positions = std::abs(toggle->handleOnFrame().minX() - toggle->handleOffFrame().minX()) * window->backingScaleFactor();
        // NOTE: the pass that draws the knob at its end comes after the callback, in this turn.
        ns::RunLoop::main().async([this, positions] {
            ns::log("probe: slide painted %ld positions %.0f cpu %.2f ms", static_cast<long>(paints() - slide->paints), positions,
                (processCpuSeconds() - slide->cpu) * 1000);
            // Cleared only after the report, so until then another "slide" command is ignored.
            slide.reset();
        });
    }

    // Only the first word of a line counts, and a blank line is ignored. "resign" and "disable"
    // sent before "open" fail their window test and end up logged as unknown commands.
    void perform(const std::string& line)
    {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "open")
            open();
        else if (command == "layout")
            layout();
        else if (command == "state")
            state();
        else if (command == "resign" && window) {
            window->resignKeyWindow();
            ns::log("probe: key %@", std::string(window->isKeyWindow() ? "yes" : "no"));
        } else if (command == "disable" && window) {
            toggle->setEnabled(false);
            button->setEnabled(false);
            ns::log("probe: disabled");
        } else if (command == "slide")
            beginSlide();
        else if (command == "quit") {
            input.reset();
            ns::RunLoop::main().stop();
        } else if (!command.empty())
            ns::log("probe: unknown command %@", command);
    }

    void didFinishLaunching()
    {
        // Commands are read only from here on, once the application has launched. The end of input
        // takes the same path as "quit", so the probe ends when the test's side closes the pipe.
        input = std::make_unique<dw::desktop::ProbeInput>([this](const std::string& line) { perform(line); }, [this] { perform("quit"); });
        ns::log("probe: ready");
    }
};

}

int main(int argc, char** argv)
{
    ns::Bundle::setMainBundleResourcePath(DW_CONTROLS_PROBE_RESOURCES);
    auto probe = std::make_shared<Probe>();
    int status = ns::qt::runApplication(argc, argv, [&probe] { probe->didFinishLaunching(); });
    // The window is the first member declared and would otherwise be destroyed last, after the
    // controls; this lets go of it first.
    probe->window.reset();
    return status;
}
