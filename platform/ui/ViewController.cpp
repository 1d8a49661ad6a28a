/*
 * Loads a controller's view on first use: view() runs loadView, which fills m_view from the
 * interface file or with an empty view, and then viewDidLoad.
 */
#include <platform/ui/InterfaceFile.h>
#include <platform/ui/View.h>
#include <platform/ui/ViewController.h>

namespace ns {

std::shared_ptr<View> ViewController::view()
{
    // While m_loading is set, a view() call from inside loadView returns m_view as it stands,
    // possibly null, instead of recursing.
    if (!m_view && !m_loading) {
        m_loading = true;
        loadView();
        m_loading = false;
        if (m_view)
            viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(std::shared_ptr<View> view)
{
    m_view = std::move(view);
}

void ViewController::loadView()
{
    if (m_nibName)
        InterfaceFile::load(*m_nibName, shared_from_this());
    if (!m_view)
        m_view = std::make_shared<View>();
}

bool ViewController::setInterfaceReference(const std::string& name, const std::shared_ptr<Object>& object)
{
    if (name == "view") {
        auto view = std::dynamic_pointer_cast<View>(object);
        if (view)
            setView(view);
        return view != nullptr;
    }
    return Responder::setInterfaceReference(name, object);
}

}
