/*
 * Runs the main window as a list of pages beside the chosen page's view. Loading creates the
 * modules, makes this controller the delegate of window and table, and selects the first row. From
 * then on the table's selection drives the page: tableViewSelectionDidChange passes the row's
 * module to setCurrentModule, which swaps the views, sends the appearance hooks and fits the
 * window. The window's own callbacks hold a fixed-size page to its size, hide the window when it
 * loses key status and show the close notice.
 */
#include <app/XSAboutModule.h>
#include <app/XSIntroModule.h>
#include <app/XSMainWindowController.h>
#include <app/XSPreferencesModule.h>

#include <kit/DATableRowView.h>
#include <kit/DATableView.h>
#include <kit/NVTableCellView.h>
#include <kit/NVYosemiteWindow.h>
#include <kit/NVModuleViewController.h>
#include <kit/NVWindowHelpers.h>

#include <platform/foundation/Bundle.h>
#include <platform/foundation/Log.h>
#include <platform/foundation/System.h>
#include <platform/foundation/UserDefaults.h>
#include <platform/ui/Alert.h>
#include <platform/ui/ImageView.h>
#include <platform/ui/TableCellView.h>
#include <platform/ui/TableColumn.h>
#include <platform/ui/TextField.h>
#include <platform/ui/View.h>

namespace {

constexpr const char* kWindowTitle = "Dusk Warden";
constexpr const char* kSuppressQuitAlertKey = "SuppressQuitAlert";
constexpr const char* kCloseMessageFormat = "%@ will continue to run in the background";
constexpr const char* kCloseInformativeText = "You can access the preferences by clicking on the icon located in the top menubar.";
constexpr const char* kCloseButtonTitle = "Okay";
constexpr double kOlderSheetOffset = 22.0;

}

XSMainWindowController::XSMainWindowController()
{
    // NOTE: the classes that only interface files name must be linked in and registered.
    static_cast<void>(NVYosemiteWindow::staticClassInfo());
    static_cast<void>(DATableView::staticClassInfo());
    static_cast<void>(NVTableCellView::staticClassInfo());
    static_cast<void>(ns::ImageView::staticClassInfo());
    static_cast<void>(ns::TextField::staticClassInfo());
    // Escape closes the window exactly as its close button does (the close notice included).
    registerAction("cancelOperation:", [this](const std::shared_ptr<ns::Object>&) {
        if (auto w = window())
            w->performClose();
    });
}

void XSMainWindowController::nv_viewDidLoad()
{
    NVWindowController::nv_viewDidLoad();
    m_canHide = true;
    // The order here is the order of the table's rows; row numbers index this vector directly.
    m_modules = {
        NVViewController::controller<XSIntroModule>(),
        NVViewController::controller<XSPreferencesModule>(),
        NVViewController::controller<XSAboutModule>(),
    };
    // Runs before the first selection, since the chosen page then puts its own title over the
    // default one.
    configureWindow();
    if (m_tableView) {
        // NOTE: the interface file cannot name its owner as a table's data source or delegate.
        auto self = std::static_pointer_cast<XSMainWindowController>(shared_from_this());
        m_tableView->setDataSource(self);
        m_tableView->setDelegate(self);
        // Rows have to exist before row 0 can be selected below.
        m_tableView->reloadData();
    }
    selectModuleAtRow(0);
}

void XSMainWindowController::actuallyShowWindow()
{
    // Hiding the window sends the page no disappearance hooks, so a page can get this hook several
    // times in a row and must bear it.
    if (m_currentModule)
        m_currentModule->nv_viewWillAppear();
    if (auto shown = window()) {
        shown->makeKeyAndOrderFront();
        shown->orderFrontRegardless();
    }
    if (m_currentModule)
        m_currentModule->nv_viewDidAppear();
}

void XSMainWindowController::configureWindow()
{
    auto shown = window();
    if (!shown)
        return;
    shown->setTitle(kWindowTitle);
    shown->setMovableByWindowBackground(true);
    shown->setDelegate(std::static_pointer_cast<XSMainWindowController>(shared_from_this()));
}

void XSMainWindowController::selectModuleAtRow(long row)
{
    if (m_modules.empty() || !m_tableView)
        return;
    // Selecting through the table keeps its highlight and the shown page together, as the page
    // changes in tableViewSelectionDidChange. The row must not be negative: the cast would turn -1
    // into a huge index. Passing false replaces the selection instead of extending it.
    m_tableView->selectRowIndexes(ns::IndexSet { static_cast<std::size_t>(row) }, false);
}

std::shared_ptr<ns::TableRowView> XSMainWindowController::rowViewForRow(ns::TableView&, long)
{
    return std::make_shared<DATableRowView>();
}

long XSMainWindowController::numberOfRowsInTableView(ns::TableView&)
{
    return static_cast<long>(m_modules.size());
}

std::shared_ptr<ns::View> XSMainWindowController::viewForTableColumn(ns::TableView& table, const std::shared_ptr<ns::TableColumn>& column, long row)
{
    auto cell = std::dynamic_pointer_cast<ns::TableCellView>(table.makeViewWithIdentifier(column ? column->identifier() : std::string(), nullptr));
    if (!cell || row < 0 || row >= static_cast<long>(m_modules.size()))
        return cell;
    auto& module = m_modules[static_cast<std::size_t>(row)];
    if (auto field = cell->textField())
        field->setStringValue(module->moduleTitle());
    if (auto image = cell->imageView())
        image->setImage(module->moduleImage());
    return cell;
}

bool XSMainWindowController::shouldSelectRow(ns::TableView&, long)
{
    return true;
}

void XSMainWindowController::tableViewSelectionDidChange(ns::TableView& table)
{
    long row = table.selectedRow();
    // No selection is reported as a negative row; the page shown then stays.
    if (row < 0 || row >= static_cast<long>(m_modules.size()))
        return;
    auto& module = m_modules[static_cast<std::size_t>(row)];
    module->setParentWindow(window());
    setCurrentModule(module);
}

ns::Rect XSMainWindowController::willPositionSheet(ns::Window&, ns::Window&, ns::Rect rect)
{
    if (!ns::System::instancesRespondToSelector("NSWindow", "titlebarAppearsTransparent"))
        rect.origin.y += kOlderSheetOffset;
    return rect;
}

// The notice only informs: the window closes whatever the user answers. The suppression is stored
// only when its box is ticked and the alert ends with its one button, the first.
bool XSMainWindowController::windowShouldClose(ns::Window&)
{
    auto& defaults = ns::UserDefaults::standardUserDefaults();
    if (defaults.boolForKey(kSuppressQuitAlertKey))
        return true;
    auto alert = std::make_shared<ns::Alert>();
    alert->setMessageText(ns::format(kCloseMessageFormat, { ns::Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleName") }));
    alert->setInformativeText(kCloseInformativeText);
    alert->setShowsSuppressionButton(true);
    alert->addButtonWithTitle(kCloseButtonTitle);
    alert->setAlertStyle(ns::AlertStyle::Warning);
    if (alert->runModal() == ns::AlertFirstButtonReturn && alert->suppressionButtonState() == 1) {
        defaults.setBool(kSuppressQuitAlertKey, true);
        defaults.synchronize();
    }
    return true;
}

void XSMainWindowController::windowDidResignKey(ns::Window& resigned)
{
    // Ordered out, not closed, so the current page and its view stay in place for the next
    // showing.
    if (m_canHide)
        resigned.orderOut();
}

void XSMainWindowController::setCurrentModule(const std::shared_ptr<NVModuleViewController>& module)
{
    // Choosing the shown page again must not send the hooks a second time.
    if (module == m_currentModule)
        return;
    auto previous = m_currentModule;
    if (previous)
        previous->nv_viewWillDisappear();
    // Sent before view() is first asked for below, so a page can get this hook with its view not
    // yet loaded.
    if (module)
        module->nv_viewWillAppear();
    if (previous) {
        // Without this check, view() could load an interface file merely to remove it.
        if (previous->isViewLoaded())
            previous->view()->removeFromSuperview();
        previous->nv_viewDidDisappear();
        previous->setModuleIsVisible(false);
    }
    if (module)
        module->setModuleIsVisible(true);
    // Set before the window is sized, because windowWillResize reads it: with the old page still
    // here, a fixed-size one would impose its own size.
    m_currentModule = module;
    if (!module)
        return;
    auto shown = window();
    module->setParentWindow(shown);
    auto moduleView = module->view();
    if (moduleView)
        moduleView->setAutoresizingMask(ns::ViewWidthSizable | ns::ViewHeightSizable);
    if (shown) {
        nv_setResizable(*shown, module->moduleIsResizable());
        if (!module->moduleIsResizable() && !nv_isFullScreen(*shown))
            resizeWindowIfNeededForViewController(module, true);
    }
    if (moduleView && m_moduleContentView) {
        // Read after the sizing above, so the page starts out filling the area; the autoresizing
        // mask keeps it so later.
        moduleView->setFrame(ns::makeRect(0, 0, m_moduleContentView->frame().size.width, m_moduleContentView->frame().size.height));
        m_moduleContentView->addSubview(moduleView);
    }
    module->nv_viewDidAppear();
    auto& windowTitle = module->moduleWindowTitle();
    std::string title = windowTitle ? *windowTitle : module->moduleTitle();
    // An empty title leaves the window's title as it was.
    if (shown && !title.empty())
        shown->setTitle(title);
}

ns::Size XSMainWindowController::windowWillResize(ns::Window& resized, ns::Size proposedSize)
{
    // A drag cannot change a fixed-size page's window, except in full screen.
    if (!nv_isFullScreen(resized) && m_currentModule && !m_currentModule->moduleIsResizable())
        return windowSizeWithController(m_currentModule);
    return proposedSize;
}

ns::Size XSMainWindowController::windowSizeWithController(const std::shared_ptr<NVModuleViewController>& module)
{
    ns::Size size = module ? module->viewMinSize() : ns::Size {};
    // A page without a minimum size is measured by its loaded view instead.
    if (size.width == 0 && size.height == 0 && module && module->isViewLoaded())
        size = module->view()->frame().size;
    auto shown = window();
    auto content = shown ? shown->contentView() : nullptr;
    if (!content || !m_moduleContentView)
        return size;
    // NOTE: the module area's frame is converted as if it were in the area's own coordinates, so
    // an area placed at x 150 directly in the content view counts 300 points to its left.
    auto area = content->convertRectFromView(m_moduleContentView->frame(), m_moduleContentView);
    // Adds what surrounds the page. With a page of 400 by 300, a content view 500 high and an area
    // 470 high at x 150, this gives 400 + 300 = 700 wide and 300 + 30 = 330 high.
    return { size.width + area.origin.x, size.height + (content->frame().size.height - area.size.height) };
}

bool XSMainWindowController::resizeWindowIfNeededForViewController(const std::shared_ptr<NVModuleViewController>& module, bool animated)
{
    auto shown = window();
    if (!shown || !module)
        return false;
    ns::Size size = module->viewMinSize();
    if (size.width == 0 && size.height == 0 && module->isViewLoaded())
        size = module->view()->frame().size;
    // With nothing to measure, the window is left alone; sizing it would shrink it to the
    // surroundings of an empty page.
    if (size.width == 0 && size.height == 0)
        return false;
    // `size` only decides whether to resize; the size with surroundings is worked out afresh.
    nv_originalSetContentSize(*shown, windowSizeWithController(module), animated);
    return true;
}

bool XSMainWindowController::setInterfaceReference(const std::string& name, const std::shared_ptr<ns::Object>& object)
{
    auto take = [&object](auto& outlet) { return ns::connectOutlet(outlet, object); };
    if (name == "contentView")
        return take(m_contentView);
    if (name == "moduleContentView")
        return take(m_moduleContentView);
    if (name == "tableView")
        return take(m_tableView);
    return NVWindowController::setInterfaceReference(name, object);
}
