// The modal pieces on Qt's offscreen platform: the native menu, the colour dialog and the alert
// dialog, each worked as a person would from inside the loop that tracks it.

#include "../support/TestSupport.h"
#include "OffscreenBackend.h"

#include <platform/qt/TopLevelWindow.h>

#include <platform/foundation/Date.h>
#include <platform/foundation/RunLoop.h>
#include <platform/foundation/Timer.h>
#include <platform/ui/Window.h>
#include <platform/foundation/Bundle.h>
#include <platform/ui/Alert.h>
#include <platform/ui/Menu.h>
#include <platform/ui/MenuItem.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Most tests here call something that blocks until the user answers. They therefore schedule the
// user's part with `whileIn` first, make the blocking call, and let its loop run the step. The
// step copies what it sees into locals, which are checked after the call returns, when the popup
// or dialog is no longer showing.
class QtModalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dw::test::writeFile(folder.path() / "screens.json",
            R"({ "screens": [ { "name": "A", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })");
        ASSERT_TRUE(dw::test::installOffscreenBackend(folder.path(), "offscreen:configfile=" + (folder.path() / "screens.json").string(), arguments));
    }
    void TearDown() override { ns::Backend::install(std::make_unique<ns::HeadlessBackend>()); }

    // Runs `step` from a timer that fires only while the run loop is in `mode`, once the modal
    // piece is up: a person's hand that only a loop in that mode lets through.
    static void whileIn(ns::RunLoopMode mode, std::function<void()> step)
    {
        // Fires once, 10 ms from now, with no repeat. The timer owns the step, but whatever the
        // step captures by reference must live until the blocking call returns.
        auto timer = ns::Timer::make(ns::Date::now() + 0.01, 0, false, [step = std::move(step)](ns::Timer&) { step(); });
        ns::RunLoop::main().addTimer(timer, ns::modesOf(mode));
    }

    // Delivers the press straight to the widget before returning, so neither keyboard focus nor a
    // pass of the event loop is needed.
    static void pressKey(QWidget* widget, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
    }

    // The first top-level widget of the type that is on screen, or null. Hidden ones are skipped,
    // so a null result also serves as the check that a dialog has closed.
    template<typename Widget>
    static Widget* visible()
    {
        for (auto* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<Widget*>(widget); found && found->isVisible())
                return found;
        return nullptr;
    }

    dw::test::TempDir folder;
    char m_name[32] = "qt-modal-tests";
    char* arguments[2] = { m_name, nullptr };
};

TEST_F(QtModalTest, AMenuShowsItsItemsAtThePointAndAnswersTheChoiceWhileDisplayPassesRun)
{
    auto menu = std::make_shared<ns::Menu>();
    menu->addItem("Hidden", "", "")->setHidden(true);
    menu->addItem("One", "", "");
    menu->addItem(ns::MenuItem::separatorItem());
    menu->addItem("Two", "", "")->setEnabled(false);
    auto third = menu->addItem("Black & White", "", "");
    third->setState(1);
    menu->setMinimumWidth(300);
    int passes = 0;
    // Counts the display passes made while the menu is open, proving that tracking does not hold
    // up drawing. It captures a local by reference, hence the removal after the call.
    auto hook = ns::RunLoop::main().addDisplayPassHook([&] { ++passes; });

    QStringList titles;
    std::vector<bool> enabled, checked;
    QPoint at;
    int width = 0;
    whileIn(ns::RunLoopMode::EventTracking, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(popup);
        for (auto* action : popup->actions()) {
            titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
            enabled.push_back(action->isEnabled());
            checked.push_back(action->isCheckable() && action->isChecked());
        }
        at = popup->pos();
        width = popup->width();
        // The last action is "Black & White"; Return then chooses the active action and ends the
        // tracking.
        popup->setActiveAction(popup->actions().back());
        pressKey(popup, Qt::Key_Return);
    });
    // The main screen is 600 high: 500 up from its bottom is 100 down from its top.
    auto chosen = ns::Backend::current().trackMenu(*menu, { 120, 500 }, ns::MenuDirection::Down);
    ns::RunLoop::main().removeDisplayPassHook(hook);

    EXPECT_EQ(chosen, third);
    // The ampersand is doubled because Qt takes a single one as the mark of a keyboard mnemonic
    // and would not show it.
    EXPECT_EQ(titles, QStringList({ "One", "-", "Two", "Black && White" })) << "no hidden item";
    // One entry per shown action, the separator included: it counts as enabled, and the false
    // belongs to "Two".
    EXPECT_EQ(enabled, (std::vector<bool> { true, true, false, true }));
    EXPECT_EQ(checked, (std::vector<bool> { false, false, false, true })) << "a check mark at the item that is on";
    EXPECT_GE(width, 300);
    EXPECT_EQ(at, QPoint(120, 100));
    EXPECT_GT(passes, 0);
    EXPECT_FALSE(QApplication::activePopupWidget());
}

// A menu that opens upward ends at the point: a status menu above a tray at the bottom.
TEST_F(QtModalTest, AMenuThatOpensUpwardHasItsBottomAtThePoint)
{
    auto menu = std::make_shared<ns::Menu>();
    for (auto title : { "One", "Two", "Three" })
        menu->addItem(title, "", "");
    QRect shown;
    whileIn(ns::RunLoopMode::EventTracking, [&] {
        auto* popup = QApplication::activePopupWidget();
        ASSERT_TRUE(popup);
        shown = popup->geometry();
        pressKey(popup, Qt::Key_Escape);
    });
    // 24 up from the bottom of the 600-high screen.
    EXPECT_FALSE(ns::Backend::current().trackMenu(*menu, { 300, 24 }, ns::MenuDirection::Up));
    EXPECT_EQ(shown.left(), 300);
    // `QRect::bottom()` is top + height - 1, so one is added to get the edge itself: 600 - 24 =
    // 576.
    EXPECT_EQ(shown.bottom() + 1, 600 - 24) << shown.top() << " " << shown.height();
}

TEST_F(QtModalTest, ADismissedMenuAnswersNoItemAndAnItemThatLeftTheMenuIsNotChosen)
{
    auto menu = std::make_shared<ns::Menu>();
    menu->addItem("Screen 1", "", "");
    whileIn(ns::RunLoopMode::EventTracking, [] { pressKey(QApplication::activePopupWidget(), Qt::Key_Escape); });
    EXPECT_FALSE(ns::Backend::current().trackMenu(*menu, { 10, 10 }, ns::MenuDirection::Down));

    // The menu is rebuilt while it is open (the screens changed): the item shown is gone, and the
    // one now in its place was never shown.
    whileIn(ns::RunLoopMode::EventTracking, [&] {
        menu->removeAllItems();
        menu->addItem("Screen 2", "", "");
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // The open popup still holds the action made for "Screen 1". Choosing it must give no
        // item, rather than the new one at the same position.
        popup->setActiveAction(popup->actions().front());
        pressKey(popup, Qt::Key_Return);
    });
    EXPECT_FALSE(ns::Backend::current().trackMenu(*menu, { 10, 10 }, ns::MenuDirection::Down));
}

TEST_F(QtModalTest, TheColourDialogReportsEachColourAtOnceAndANewRequestTakesItOver)
{
    std::vector<ns::ColorRef> first, second;
    int firstClosed = 0, secondClosed = 0;
    // Returns with the dialog open instead of blocking, so this test works the dialog directly,
    // without `whileIn`. The request holds the starting colour, a callback for each pick and one
    // for the close.
    ns::Backend::current().showColorPanel({ ns::Color::deviceRGB(1, 0, 0, 1), [&](ns::ColorRef c) { first.push_back(c); }, [&] { ++firstClosed; } });
    auto* dialog = visible<QColorDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Colors");
    EXPECT_EQ(dialog->currentColor(), QColor(255, 0, 0));
    EXPECT_TRUE(first.empty()) << "the starting colour is no pick";

    dialog->setCurrentColor(QColor(0, 0, 255));
    ASSERT_EQ(first.size(), 1u);
    // Components run from 0 to 1 with alpha last, so blue at 255 gives exactly 1.
    EXPECT_EQ(first[0]->components(), (std::vector<double> { 0, 0, 1, 1 }));

    // The same dialog is reused, and the first request is told it has closed. Setting green as the
    // new start must reach neither callback: `first` stays at one colour, and `second` gets only
    // the yellow picked next.
    ns::Backend::current().showColorPanel({ ns::Color::deviceRGB(0, 1, 0, 1), [&](ns::ColorRef c) { second.push_back(c); }, [&] { ++secondClosed; } });
    EXPECT_EQ(firstClosed, 1);
    EXPECT_EQ(visible<QColorDialog>(), dialog);
    EXPECT_EQ(dialog->currentColor(), QColor(0, 255, 0));
    dialog->setCurrentColor(QColor(255, 255, 0));
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second.size(), 1u);

    pressKey(dialog, Qt::Key_Escape);
    EXPECT_EQ(secondClosed, 1);
    // Still 1: the first request heard of its close at the takeover and must not hear of it twice.
    EXPECT_EQ(firstClosed, 1);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(QtModalTest, TheAlertDialogAnswersWithThePressedButtonAndTheCheckBox)
{
    // The dialog's title comes from this bundle name, so the bundle is in place before the first
    // alert is made.
    dw::test::writeFile(folder.path() / "bundle" / "Info.plist",
        R"(<?xml version="1.0"?><plist version="1.0"><dict><key>CFBundleName</key><string>Modal Probe</string></dict></plist>)");
    ns::Bundle::setMainBundleResourcePath(folder.path() / "bundle");
    struct Case {
        int button;
        bool tick;
        ns::ModalResponse response;
        int suppression;
    };
    // Answers count up from 1000 in the order the buttons were added: button 0 gives 1000, button
    // 1 gives 1001. The box is ticked in one case and not in the other, so a fixed answer cannot
    // pass both.
    for (auto [button, tick, response, suppression] : { Case { 0, true, 1000, 1 }, Case { 1, false, 1001, 0 } }) {
        SCOPED_TRACE(button);
        auto alert = std::make_shared<ns::Alert>();
        // The tags must still be in the text the dialog receives, neither stripped nor altered.
        alert->setMessageText("<b>Still</b> running");
        alert->setInformativeText("Find it in the tray.");
        alert->addButtonWithTitle("Okay");
        alert->addButtonWithTitle("Later");
        alert->setShowsSuppressionButton(true);
        QStringList buttons;
        QString title, text, informative, box;
        // Starts as true so that the check for false fails if the step never gets to run.
        bool ownWindowShown = true;
        whileIn(ns::RunLoopMode::Modal, [&] {
            auto* dialog = visible<QMessageBox>();
            ASSERT_TRUE(dialog);
            ASSERT_TRUE(dialog->checkBox());
            title = dialog->windowTitle();
            text = dialog->text();
            informative = dialog->informativeText();
            box = dialog->checkBox()->text();
            for (auto* b : dialog->buttons())
                buttons << b->text();
            ownWindowShown = ns::qt::QtBackend::active()->topLevelFor(alert->window()->windowNumber()) != nullptr;
            // Set before the click, because the click ends the modal loop and the state is read
            // from the alert afterwards.
            dialog->checkBox()->setChecked(tick);
            dialog->buttons()[button]->click();
        });
        EXPECT_EQ(alert->runModal(), response);
        EXPECT_EQ(alert->suppressionButtonState(), suppression);
        EXPECT_EQ(title, "Modal Probe") << "the program's name, not the message";
        EXPECT_EQ(text, "<b>Still</b> running");
        EXPECT_EQ(informative, "Find it in the tray.");
        EXPECT_EQ(buttons, QStringList({ "Okay", "Later" }));
        EXPECT_EQ(box, "Do not show this message again");
        EXPECT_FALSE(ownWindowShown) << "the dialog stands in for the alert's own window";
        EXPECT_FALSE(visible<QMessageBox>());
    }
}

TEST_F(QtModalTest, AnAlertSheetIsADialogModalToItsWindowAlone)
{
    auto parent = ns::Window::make(ns::makeRect(100, 100, 500, 300), ns::WindowStyleMaskTitled, ns::BackingStoreType::Buffered, false);
    // The parent goes on screen first, so that it has a Qt window for the sheet to be attached to.
    parent->makeKeyAndOrderFront();
    auto* backend = ns::qt::QtBackend::active();
    ASSERT_TRUE(backend->topLevelFor(parent->windowNumber()));
    auto alert = std::make_shared<ns::Alert>();
    alert->setMessageText("Sheet");
    // Empty until the handler runs, which tells "not answered yet" apart from any response.
    std::optional<ns::ModalResponse> answer;
    // Does not block: the dialog is already visible when this returns, and the answer comes later
    // through the handler.
    alert->beginSheetModalForWindow(parent, [&](ns::ModalResponse response) { answer = response; });

    auto* dialog = visible<QMessageBox>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    const QWindow* parentShown = backend->topLevelFor(parent->windowNumber());
    EXPECT_EQ(dialog->windowHandle()->transientParent(), parentShown);
    // Ordered in before the dialog came, the alert's own window went again.
    EXPECT_FALSE(backend->topLevelFor(alert->window()->windowNumber()));
    // No button was added to this alert, so it gets a single "OK", which answers as the first
    // button.
    ASSERT_EQ(dialog->buttons().size(), 1);
    EXPECT_EQ(dialog->buttons()[0]->text(), "OK");
    EXPECT_FALSE(dialog->checkBox());

    // The handler runs within the click itself; no loop runs between here and the check of
    // `answer`.
    dialog->buttons()[0]->click();
    EXPECT_EQ(answer, ns::AlertFirstButtonReturn);
    EXPECT_FALSE(visible<QMessageBox>());
}

}
