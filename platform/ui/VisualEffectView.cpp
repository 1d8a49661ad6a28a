/*
 * Draws a flat translucent fill over the whole bounds, dark for the Dark material and light for
 * the others; only a real change of material causes a redraw.
 */
#include <platform/graphics/GraphicsContext.h>
#include <platform/ui/VisualEffectView.h>

namespace ns {

void VisualEffectView::setMaterial(VisualEffectMaterial material)
{
    if (material == m_material)
        return;
    m_material = material;
    setNeedsDisplay(true);
}

void VisualEffectView::drawRect(Rect)
{
    auto context = GraphicsContext::current();
    if (!context)
        return;
    context->setFillColor(m_material == VisualEffectMaterial::Dark ? Color::calibratedWhite(0.12, 0.82) : Color::calibratedWhite(0.97, 0.82));
    context->fillRect(bounds());
}

}
