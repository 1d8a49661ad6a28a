#pragma once

#include <platform/ui/Responder.h>

#include <memory>
#include <optional>
#include <string>

namespace ns {

class View;

// Manages a view. Made with an interface-file name, it loads that file (as its owner) the first
// time its view is read; the file connects the view through the outlet "view". Made plainly, its
// view is an empty view.
class ViewController : public Responder {
    NS_MAKEABLE_OBJECT(ViewController, Responder)
public:
    ViewController() = default;
    // The file NAME.nib of the main bundle.
    explicit ViewController(std::string nibName) : m_nibName(std::move(nibName)) { }

    const std::optional<std::string>& nibName() const { return m_nibName; }
    // Only before the view is loaded: for controllers made by class name.
    void setNibName(std::optional<std::string> name) { m_nibName = std::move(name); }

    std::shared_ptr<View> view();
    void setView(std::shared_ptr<View>);
    bool isViewLoaded() const { return m_view != nullptr; }
    // Loads the interface file, or makes an empty view without one.
    virtual void loadView();
    virtual void viewDidLoad() { }

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }

    bool setInterfaceReference(const std::string& name, const std::shared_ptr<Object>& object) override;

private:
    std::optional<std::string> m_nibName;
    std::shared_ptr<View> m_view;
    bool m_loading = false;
    std::string m_title;
};

}
