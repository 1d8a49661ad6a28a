/*
 * Draws a panel from optional parts and, where the system does not, keeps a view controller in the
 * responder chain. drawRect reads colours, sizes and shadow through virtual getters, so a subclass
 * can change the drawing by overriding them. The weakly held controller ties the two responder
 * methods together: setViewController places it between the view and whatever followed, and
 * setNextResponder passes later changes on to it. Values from an interface file go through the
 * ordinary setters.
 */
#include "NVView.h"

#include "InterfaceProperty.h"

#include <platform/foundation/System.h>
#include <platform/graphics/BezierPath.h>
#include <platform/graphics/GraphicsContext.h>
#include <platform/ui/InterfaceValues.h>

namespace {

// Systems whose view controllers join the responder chain by themselves have this class.
constexpr const char* kResponderChainMarkerClass = "NSClickGestureRecognizer";

}

void NVView::setViewController(const std::shared_ptr<ns::ViewController>& controller)
{
    if (ns::System::classExists(kResponderChainMarkerClass)) {
        m_viewController = controller;
        return;
    }
    // NOTE: the platform's setter (View's, not this class's override) links the view itself.
    if (auto previous = m_viewController.lock()) {
        // The old controller is taken out first and the view inherits its follower: view, A,
        // window becomes view, window, and the new controller can then go in between.
        View::setNextResponder(previous->nextResponder());
        previous->setNextResponder(nullptr);
    }
    m_viewController = controller;
    if (controller) {
        // Read before the view is linked to the controller; afterwards this would return the
        // controller itself, which would then become its own next responder.
        auto following = nextResponder();
        View::setNextResponder(controller);
        controller->setNextResponder(following);
    }
}

void NVView::setNextResponder(const std::shared_ptr<ns::Responder>& responder)
{
    // Passing the change on keeps the link from view to controller intact. Once the controller has
    // been destroyed the weak pointer is empty, and the view takes the responder itself.
    if (auto controller = m_viewController.lock())
        controller->setNextResponder(responder);
    else
        View::setNextResponder(responder);
}

void NVView::setBackgroundColor(ns::ColorRef color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = std::move(color);
    setNeedsDisplay(true);
}

void NVView::setBackgroundImage(ns::ImageRef image)
{
    m_backgroundImage = std::move(image);
    setNeedsDisplay(true);
}

void NVView::setShadow(std::optional<ns::Shadow> shadow)
{
    m_shadow = std::move(shadow);
    setNeedsDisplay(true);
}

void NVView::drawRect(ns::Rect)
{
    auto context = ns::GraphicsContext::current();
    if (!context)
        return;
    auto path = ns::BezierPath::roundedRect(bounds(), cornerRadius(), cornerRadius());
    auto viewShadow = shadow();
    // This outer state keeps the shadow set for both the fill and the border. It is restored
    // before the image is drawn, so the image casts no shadow.
    if (viewShadow) {
        context->saveGraphicsState();
        context->setShadow(viewShadow);
    }
    if (auto color = backgroundColor()) {
        context->saveGraphicsState();
        // The two alphas multiply: a colour at 0.5 in a view at 0.5 is filled at 0.25.
        context->setFillColor(color->colorWithAlphaComponent(color->alphaComponent() * alphaValue()));
        context->fillPath(path);
        context->restoreGraphicsState();
    }
    auto border = borderColor();
    if (border && borderWidth() != 0) {
        context->saveGraphicsState();
        path.setLineWidth(borderWidth());
        context->setStrokeColor(border);
        context->strokePath(path);
        context->restoreGraphicsState();
    }
    if (viewShadow)
        context->restoreGraphicsState();
    if (auto image = backgroundImage())
        context->drawImage(*image, bounds(), ns::zeroRect(), ns::CompositingOperation::SourceOver, alphaValue());
}

bool NVView::setInterfaceProperty(const std::string& name, const std::string& text)
{
    if (name == "backgroundColor")
        return applyInterfaceValue(ns::interfaceColor(text), [&](ns::ColorRef c) { setBackgroundColor(std::move(c)); });
    if (name == "borderColor")
        return applyInterfaceValue(ns::interfaceColor(text), [&](ns::ColorRef c) { setBorderColor(std::move(c)); });
    if (name == "borderWidth")
        return applyInterfaceValue(ns::interfaceNumber(text), [&](double width) { setBorderWidth(width); });
    if (name == "cornerRadius")
        return applyInterfaceValue(ns::interfaceNumber(text), [&](double radius) { setCornerRadius(radius); });
    if (name == "backgroundImage") {
        auto image = ns::Image::imageNamed(text);
        // A name that finds no image is passed on as a missing value, not as a null image, so it
        // is not mistaken for a request to clear the background.
        return applyInterfaceValue(image ? std::optional(image) : std::nullopt, [&](ns::ImageRef i) { setBackgroundImage(std::move(i)); });
    }
    return View::setInterfaceProperty(name, text);
}

bool NVView::setInterfaceReference(const std::string& name, const std::shared_ptr<ns::Object>& object)
{
    if (name == "viewController") {
        // A null object or one of another type fails the cast: the method answers false and the
        // current controller stays.
        auto controller = std::dynamic_pointer_cast<ns::ViewController>(object);
        if (controller)
            setViewController(controller);
        return controller != nullptr;
    }
    return View::setInterfaceReference(name, object);
}
