#pragma once

#include <platform/graphics/Color.h>
#include <platform/ui/View.h>

#include <memory>

// A view filled with a two-colour linear gradient: start colour at the left (or, vertical, at the
// top), end colour at the right (or the bottom). Without both colours it draws nothing.
class NVGradientView : public ns::View {
    NS_MAKEABLE_OBJECT(NVGradientView, ns::View)
public:
    NVGradientView() = default;
    explicit NVGradientView(ns::Rect frame) : View(frame) { }

    // Made in code: the frame, the start colour, then the end colour, then configure().
    template<class T = NVGradientView>
    static std::shared_ptr<T> withFrame(ns::Rect frame, ns::ColorRef startColor, ns::ColorRef endColor)
    {
        auto view = std::make_shared<T>(frame);
        view->setStartColor(std::move(startColor));
        view->setEndColor(std::move(endColor));
        view->configure();
        return view;
    }

    void awakeFromNib() override;
    void drawRect(ns::Rect dirtyRect) override;
    // The set-up of a subclass; runs once, from whichever way made the view.
    virtual void configure() { }

    ns::ColorRef startColor() const { return m_startColor; }
    void setStartColor(ns::ColorRef color) { m_startColor = std::move(color); }
    ns::ColorRef endColor() const { return m_endColor; }
    void setEndColor(ns::ColorRef color) { m_endColor = std::move(color); }
    bool isVertical() const { return m_vertical; }
    void setIsVertical(bool vertical) { m_vertical = vertical; }

    bool setInterfaceProperty(const std::string& name, const std::string& text) override;

private:
    ns::ColorRef m_startColor;
    ns::ColorRef m_endColor;
    bool m_vertical = false;
};
