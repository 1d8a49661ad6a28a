/*
 * Paints a two-colour gradient over the whole bounds and takes its colours and direction from
 * interface-file properties. Loading ends in configure(), so a subclass's set-up runs after the
 * base class has woken; drawing reads whatever colours are stored at that moment.
 */
#include "NVGradientView.h"

#include "InterfaceProperty.h"

#include <platform/graphics/Gradient.h>
#include <platform/graphics/GraphicsContext.h>
#include <platform/ui/InterfaceValues.h>

void NVGradientView::awakeFromNib()
{
    View::awakeFromNib();
    configure();
}

void NVGradientView::drawRect(ns::Rect)
{
    auto context = ns::GraphicsContext::current();
    if (!context || !m_startColor || !m_endColor)
        return;
    auto gradient = ns::Gradient::withColors({ m_startColor, m_endColor });
    // Angles turn counterclockwise, so 0 runs to the right and -90 points down.
    context->drawGradient(*gradient, bounds(), m_vertical ? -90 : 0);
}

bool NVGradientView::setInterfaceProperty(const std::string& name, const std::string& text)
{
    if (name == "startColor")
        return applyInterfaceValue(ns::interfaceColor(text), [&](ns::ColorRef c) { setStartColor(std::move(c)); });
    if (name == "endColor")
        return applyInterfaceValue(ns::interfaceColor(text), [&](ns::ColorRef c) { setEndColor(std::move(c)); });
    if (name == "isVertical")
        return applyInterfaceValue(ns::interfaceBool(text), [&](bool flag) { setIsVertical(flag); });
    return View::setInterfaceProperty(name, text);
}
