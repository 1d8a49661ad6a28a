#pragma once

#include <platform/graphics/Color.h>
#include <platform/graphics/Image.h>
#include <platform/graphics/Shadow.h>
#include <platform/ui/View.h>
#include <platform/ui/ViewController.h>

#include <memory>
#include <optional>

// A view with an optional background colour, background image, border and rounded corners, drawn
// under its optional shadow. Before 10.10 it also splices its view controller into the responder
// chain, as those systems do not.
class NVView : public ns::View {
    NS_MAKEABLE_OBJECT(NVView, ns::View)
public:
    NVView() = default;
    explicit NVView(ns::Rect frame) : View(frame) { }

    // Not owned.
    std::shared_ptr<ns::ViewController> viewController() const { return m_viewController.lock(); }
    void setViewController(const std::shared_ptr<ns::ViewController>& controller);
    // With a view controller set, the controller's next responder changes and the view's stays.
    void setNextResponder(const std::shared_ptr<ns::Responder>& responder) override;

    virtual ns::ColorRef backgroundColor() const { return m_backgroundColor; }
    // Redraws only when `color` is another object than the one held, equal or not.
    void setBackgroundColor(ns::ColorRef color);
    virtual ns::ImageRef backgroundImage() const { return m_backgroundImage; }
    // Always redraws, also for the same image.
    void setBackgroundImage(ns::ImageRef image);
    virtual ns::ColorRef borderColor() const { return m_borderColor; }
    void setBorderColor(ns::ColorRef color) { m_borderColor = std::move(color); }
    virtual double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width) { m_borderWidth = width; }
    virtual double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }

    // NOTE: the view's shadow lives here: the platform views carry none of their own.
    virtual std::optional<ns::Shadow> shadow() const { return m_shadow; }
    void setShadow(std::optional<ns::Shadow> shadow);

    void drawRect(ns::Rect dirtyRect) override;
    // Its fill and image take the view's alpha themselves.
    bool drawsItsOwnAlpha() const override { return true; }

    bool setInterfaceProperty(const std::string& name, const std::string& text) override;
    bool setInterfaceReference(const std::string& name, const std::shared_ptr<ns::Object>& object) override;

protected:
    // Read and written directly by subclasses that substitute a colour for one drawing.
    ns::ColorRef m_backgroundColor;

private:
    std::weak_ptr<ns::ViewController> m_viewController;
    ns::ImageRef m_backgroundImage;
    ns::ColorRef m_borderColor;
    double m_borderWidth = 0;
    double m_cornerRadius = 0;
    std::optional<ns::Shadow> m_shadow;
};
