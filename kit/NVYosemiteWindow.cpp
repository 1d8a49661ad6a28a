/*
 * Lays a window's inner content view out under the title bar, by one of two paths chosen by asking
 * whether the system's windows know transparent title bars. The label and inner view arrive as
 * interface references and must be set before awakeFromNib, which does the layout; their setters
 * only store them. The newer path nests the inner view in the platform's content view, while the
 * older one makes it a sibling of that view and then restacks the standard buttons.
 */
#include <kit/NVYosemiteWindow.h>

#include <platform/foundation/System.h>
#include <platform/ui/TextField.h>
#include <platform/ui/View.h>
#include <platform/ui/WindowButtonView.h>

const ns::ClassInfo& NVYosemiteWindow::staticClassInfo()
{
    static const ns::ClassInfo info("NVYosemiteWindow", &ns::Window::staticClassInfo(),
        [] { return std::static_pointer_cast<ns::Object>(std::make_shared<NVYosemiteWindow>(Passkey {})); });
    return info;
}

bool NVYosemiteWindow::supportsFullsizeContentView()
{
    return ns::System::instancesRespondToSelector("NSWindow", "titlebarAppearsTransparent");
}

void NVYosemiteWindow::awakeFromNib()
{
    ns::Window::awakeFromNib();
    configureContentView();
}

void NVYosemiteWindow::setTitle(const std::string& title)
{
    ns::Window::setTitle(title);
    // The label is optional; it follows later title changes, but setting a label does not copy the
    // current title into it.
    if (m_actualTitleLabel)
        m_actualTitleLabel->setStringValue(title);
}

std::shared_ptr<ns::View> NVYosemiteWindow::contentView()
{
    // On the older path callers get the inner view, which may be null. Code here that needs the
    // platform's own view must therefore call ns::Window::contentView() by its qualified name.
    return supportsFullsizeContentView() ? ns::Window::contentView() : m_actualContentView;
}

void NVYosemiteWindow::setBackgroundColor(ns::ColorRef color)
{
    ns::Window::setBackgroundColor(std::move(color));
    if (!supportsFullsizeContentView()) {
        if (auto platformContent = ns::Window::contentView())
            platformContent->setNeedsDisplay(true);
    }
}

void NVYosemiteWindow::configureContentView()
{
    if (supportsFullsizeContentView())
        configureYosemite();
    else
        configureOlder();
    if (m_actualContentView)
        m_actualContentView->setAutoresizingMask(ns::ViewWidthSizable | ns::ViewHeightSizable);
}

void NVYosemiteWindow::configureYosemite()
{
    setStyleMask(styleMask() | ns::WindowStyleMaskFullSizeContentView);
    setTitleVisibility(ns::WindowTitleVisibility::Hidden);
    setTitlebarAppearsTransparent(true);
    auto content = contentView();
    // Read after the style mask has changed, so that the inner view takes the size which the
    // full-size style gives the content view.
    ns::Rect frame = content ? content->frame() : ns::zeroRect();
    if (!m_actualContentView)
        return;
    m_actualContentView->setFrame(ns::makeRect(0, 0, frame.width(), frame.height()));
    ns::Window::contentView()->addSubview(m_actualContentView, ns::WindowOrderingMode::Above, nullptr);
}

std::shared_ptr<ns::View> NVYosemiteWindow::frameViewOfContent()
{
    // The frame view is found as the parent of the platform's content view; the result is null
    // when there is no content view or it has no parent, and the callers then leave the layout
    // alone.
    auto content = ns::Window::contentView();
    return content ? content->superview() : nullptr;
}

void NVYosemiteWindow::configureOlder()
{
    auto frameView = frameViewOfContent();
    if (m_actualContentView && frameView) {
        // The size is that of the whole window frame, not of the content, so the view also covers
        // the title bar.
        m_actualContentView->setFrame(ns::makeRect(0, 0, frame().width(), frame().height()));
        frameView->addSubview(m_actualContentView, ns::WindowOrderingMode::Above, nullptr);
    }
    repositionStandardButtons();
}

void NVYosemiteWindow::repositionStandardButtons()
{
    auto frameView = frameViewOfContent();
    if (!frameView)
        return;
    for (auto kind : { ns::WindowButton::Close, ns::WindowButton::Miniaturize, ns::WindowButton::Zoom, ns::WindowButton::FullScreen }) {
        auto button = standardWindowButton(kind);
        if (!button)
            continue;
        button->removeFromSuperview();
        // Placed relative to the inner view, which must already be in the frame view; this is why
        // configureOlder adds that view first. Without this step the view would cover the buttons.
        frameView->addSubview(button, ns::WindowOrderingMode::Above, m_actualContentView);
    }
}

bool NVYosemiteWindow::setInterfaceReference(const std::string& name, const std::shared_ptr<ns::Object>& object)
{
    if (name == "actualTitleLabel") {
        auto label = std::dynamic_pointer_cast<ns::TextField>(object);
        if (label)
            setActualTitleLabel(label);
        return label != nullptr;
    }
    if (name == "actualContentView") {
        auto view = std::dynamic_pointer_cast<ns::View>(object);
        if (view)
            setActualContentView(view);
        return view != nullptr;
    }
    return ns::Window::setInterfaceReference(name, object);
}
