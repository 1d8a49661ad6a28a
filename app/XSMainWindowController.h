#pragma once

#include <kit/NVWindowController.h>

#include <platform/ui/Window.h>
#include <platform/ui/TableView.h>

#include <memory>
#include <vector>

class NVModuleViewController;

// The main window: the module list on the left, the chosen module's view on the right. It sends
// the modules their appearance hooks as it switches, sizes the window to a module that is not
// resizable, hides the window when it stops being key, and on close says that the program keeps
// running until the user turns that notice off.
class XSMainWindowController : public NVWindowController, public ns::TableViewDataSource, public ns::TableViewDelegate, public ns::WindowDelegate {
    NS_OBJECT(XSMainWindowController, NVWindowController)
public:
    XSMainWindowController();

    void nv_viewDidLoad() override;
    void actuallyShowWindow();
    void configureWindow();
    // Does nothing before the window has loaded.
    void selectModuleAtRow(long row);

    std::shared_ptr<ns::TableRowView> rowViewForRow(ns::TableView&, long row) override;
    long numberOfRowsInTableView(ns::TableView&) override;
    std::shared_ptr<ns::View> viewForTableColumn(ns::TableView&, const std::shared_ptr<ns::TableColumn>& column, long row) override;
    bool shouldSelectRow(ns::TableView&, long row) override;
    void tableViewSelectionDidChange(ns::TableView&) override;

    ns::Rect willPositionSheet(ns::Window&, ns::Window& sheet, ns::Rect rect) override;
    bool windowShouldClose(ns::Window&) override;
    void windowDidResignKey(ns::Window&) override;
    void setCurrentModule(const std::shared_ptr<NVModuleViewController>& module);
    ns::Size windowWillResize(ns::Window&, ns::Size proposedSize) override;
    ns::Size windowSizeWithController(const std::shared_ptr<NVModuleViewController>& module);
    bool resizeWindowIfNeededForViewController(const std::shared_ptr<NVModuleViewController>& module, bool animated);

    const std::vector<std::shared_ptr<NVModuleViewController>>& modules() const { return m_modules; }
    const std::shared_ptr<NVModuleViewController>& currentModule() const { return m_currentModule; }
    const std::shared_ptr<ns::View>& contentView() const { return m_contentView; }
    const std::shared_ptr<ns::View>& moduleContentView() const { return m_moduleContentView; }
    const std::shared_ptr<ns::TableView>& tableView() const { return m_tableView; }
    bool canHide() const { return m_canHide; }

    bool setInterfaceReference(const std::string& name, const std::shared_ptr<ns::Object>& object) override;

private:
    std::vector<std::shared_ptr<NVModuleViewController>> m_modules;
    std::shared_ptr<NVModuleViewController> m_currentModule;
    std::shared_ptr<ns::View> m_contentView;
    std::shared_ptr<ns::View> m_moduleContentView;
    std::shared_ptr<ns::TableView> m_tableView;
    bool m_canHide = false;
};
