// The main window as the program shows it, for the desktop tests: the real settings object and the
// real engine, started from the stored settings. Commands on standard input, one a line:
//   open [preferences]
//                  show the main window (made once), on the Preferences page when asked, and
//                  print the time from then to its first frame
//   layout         print the window's frame and where the module list's rows, the close button,
//                  the first colour swatch, the colour well, the opacity slider, the start time's
//                  hour and the screen chooser are on the screen (device pixels from its top left)
//   screens        print the screen chooser's items with their tags
//   menu           print the items of the open pop-up menu, where each is on the screen and
//                  whether it is checked, and the menu's width beside the screen button's
//   dialogs        print the dialogs on screen: their titles, texts, buttons, check boxes and
//                  colour fields
//   track          count the window's repaints and the moves of the slider's knob (display passes
//                  that find it at another device pixel) from now on; again: print them, with the
//                  distinct positions, the time and the CPU time taken meanwhile
//   quit           leave the run loop (so does the end of input)

#include "ProbeInput.h"

#include <app/Launch.h>
#include <app/XSColorRadioButton.h>
#include <app/XSMainWindowController.h>
#include <app/XSPreferencesModule.h>

#include <platform/foundation/Log.h>
#include <platform/foundation/RunLoop.h>
#include <platform/foundation/Screen.h>
#include <platform/ui/Window.h>
#include <platform/qt/QtBackend.h>
#include <platform/qt/TopLevelWindow.h>
#include <platform/ui/ColorWell.h>
#include <platform/ui/DatePicker.h>
#include <platform/ui/Menu.h>
#include <platform/ui/MenuItem.h>
#include <platform/ui/PopUpButton.h>
#include <platform/ui/Slider.h>
#include <platform/ui/TableView.h>
#include <platform/ui/WindowButtonView.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

double processCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double millisecondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// A widget's centre in device pixels from the top left of the screen.
std::string centreOf(const QWidget& widget)
{
    QPoint centre = widget.mapToGlobal(widget.rect().center());
    double scale = widget.devicePixelRatioF();
    return std::to_string(std::lround(centre.x() * scale)) + " " + std::to_string(std::lround(centre.y() * scale));
}

// Words joined by dashes, so that a line's fields stay apart.
std::string oneWord(const QString& text)
{
    return text.simplified().replace(QLatin1Char(' '), QLatin1Char('-')).replace(QLatin1String("&"), QString()).toStdString();
}

struct Probe {
    std::shared_ptr<XSMainWindowController> controller;
    std::unique_ptr<dw::desktop::ProbeInput> input;

    std::optional<ns::RunLoop::HookId> frameHook;
    struct Tracking {
        std::uint64_t paints = 0;
        double cpu = 0;
        SteadyClock::time_point start;
        std::set<long> knobPositions;
        long lastPosition = 0;
        // Display passes that found the knob elsewhere than the pass before.
        long moves = 0;
        ns::RunLoop::HookId hook = 0;
    };
    std::optional<Tracking> tracking;

    const ns::qt::TopLevelWindow* topLevel() const
    {
        auto* backend = ns::qt::QtBackend::active();
        auto window = controller ? controller->window() : nullptr;
        return window && backend ? backend->topLevelFor(window->windowNumber()) : nullptr;
    }
    std::uint64_t paints() const { return topLevel() ? topLevel()->paintCount() : 0; }
    std::shared_ptr<XSPreferencesModule> preferences() const
    {
        return controller ? std::dynamic_pointer_cast<XSPreferencesModule>(controller->currentModule()) : nullptr;
    }

    void open(bool onPreferences)
    {
        auto start = SteadyClock::now();
        if (!controller)
            controller = NVWindowController::controller<XSMainWindowController>();
        if (onPreferences) {
            // As the application delegate does: the window first, then the page, then the show.
            static_cast<void>(controller->window());
            controller->selectModuleAtRow(1);
        }
        bool first = paints() == 0;
        controller->actuallyShowWindow();
        ns::log("probe: opened");
        if (!first || frameHook)
            return;
        frameHook = ns::RunLoop::main().addDisplayPassHook([this, start] {
            if (!paints())
                return;
            ns::log("probe: first frame after %.1f ms", millisecondsSince(start));
            ns::RunLoop::main().removeDisplayPassHook(*frameHook);
        });
    }

    void track()
    {
        auto page = preferences();
        if (!page)
            return;
        if (tracking) {
            ns::RunLoop::main().removeDisplayPassHook(tracking->hook);
            ns::log("probe: tracked painted %ld moves %ld positions %ld took %.1f ms cpu %.1f ms", static_cast<long>(paints() - tracking->paints),
                tracking->moves, static_cast<long>(tracking->knobPositions.size()), millisecondsSince(tracking->start),
                (processCpuSeconds() - tracking->cpu) * 1000);
            tracking.reset();
            return;
        }
        auto slider = page->alphaSlider();
        double scale = controller->window()->backingScaleFactor();
        tracking = Tracking { paints(), processCpuSeconds(), SteadyClock::now(), {}, std::lround(slider->knobCentre().x * scale), 0, 0 };
        // The knob's device-pixel position at the start does not count: only the ones it moves to.
        tracking->hook = ns::RunLoop::main().addDisplayPassHook([this, slider, scale] {
            long position = std::lround(slider->knobCentre().x * scale);
            if (!tracking || position == tracking->lastPosition)
                return;
            tracking->lastPosition = position;
            ++tracking->moves;
            tracking->knobPositions.insert(position);
        });
        ns::log("probe: tracking");
    }

    void screens()
    {
        auto page = preferences();
        if (!page || !page->screenMenu())
            return;
        for (auto& item : page->screenMenu()->items())
            if (!item->isSeparatorItem())
                ns::log("probe: screen item %@ tag %ld", oneWord(QString::fromStdString(item->title())), item->tag());
        ns::log("probe: screens listed");
    }

    void menu()
    {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup) {
            ns::log("probe: no menu");
            return;
        }
        double scale = popup->devicePixelRatioF();
        for (auto* action : popup->actions()) {
            if (action->isSeparator())
                continue;
            QPoint centre = popup->mapToGlobal(popup->actionGeometry(action).center());
            ns::log("probe: menu item %@ %ld %ld %@ %@", oneWord(action->text()), std::lround(centre.x() * scale), std::lround(centre.y() * scale),
                std::string(action->isEnabled() ? "enabled" : "disabled"), std::string(action->isChecked() ? "checked" : "unchecked"));
        }
        auto page = preferences();
        long button = page && page->screenButton() ? std::lround(page->screenButton()->bounds().width() * scale) : 0;
        ns::log("probe: menu width %ld button %ld", std::lround(popup->width() * scale), button);
        ns::log("probe: menu listed");
    }

    void dialogs()
    {
        int count = 0;
        for (auto* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            ++count;
            ns::log("probe: dialog %@", oneWord(dialog->windowTitle()));
            if (auto* box = qobject_cast<QMessageBox*>(dialog))
                ns::log("probe: dialog texts %@ / %@", oneWord(box->text()), oneWord(box->informativeText()));
            for (auto* button : dialog->findChildren<QPushButton*>())
                if (button->isVisible())
                    ns::log("probe: widget button %@ %@", oneWord(button->text()), centreOf(*button));
            for (auto* box : dialog->findChildren<QCheckBox*>())
                ns::log("probe: widget checkbox %@ %@", oneWord(box->text()), centreOf(*box));
            for (auto* edit : dialog->findChildren<QLineEdit*>())
                if (edit->text().startsWith(QLatin1Char('#')))
                    ns::log("probe: widget field html %@", centreOf(*edit));
        }
        ns::log("probe: dialogs listed %ld", static_cast<long>(count));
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
        if (auto close = controller->window()->standardWindowButton(ns::WindowButton::Close); close && !close->isHidden())
            printCentre("close", *close, close->bounds());
        if (auto page = preferences()) {
            auto& swatch = *page->colorOptions()[0];
            printCentre("swatch0", swatch, swatch.bounds());
            auto& well = *page->tintColorWell();
            printCentre("well", well, well.bounds());
            auto& slider = *page->alphaSlider();
            printPoint("knob", slider, slider.knobCentre());
            ns::Rect bounds = slider.bounds();
            printPoint("sliderstart", slider, { bounds.minX() + 1, bounds.minY() + bounds.height() / 2 });
            printPoint("sliderend", slider, { bounds.maxX() - 1, bounds.minY() + bounds.height() / 2 });
            // The hour is the picker's first field.
            auto& picker = *page->startPicker();
            printPoint("starthour", picker, { picker.bounds().minX() + 8, picker.bounds().minY() + picker.bounds().height() / 2 });
            if (auto button = page->screenButton(); button && button->window())
                printCentre("screenbutton", *button, button->bounds());
        }
        ns::log("%@ title %@", line, controller->window()->title());
    }

    void perform(const std::string& line)
    {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "open") {
            std::string page;
            words >> page;
            open(page == "preferences");
        } else if (command == "layout")
            layout();
        else if (command == "screens")
            screens();
        else if (command == "menu")
            menu();
        else if (command == "dialogs")
            dialogs();
        else if (command == "track")
            track();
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
