/*
 * Stores what the button shows and draws its image centred at its natural size; each setter ends
 * in redisplay.
 */
#include <platform/foundation/RunLoop.h>
#include <platform/graphics/GraphicsContext.h>
#include <platform/ui/StatusBarButton.h>

#include <cmath>

namespace ns {

namespace {

// The item's window is never ordered in, so nothing else asks for the pass that draws it.
void redisplay(View& view)
{
    // Both steps are needed: the pass skips a window with no marked views, and a mark alone starts
    // no pass.
    view.setNeedsDisplay(true);
    RunLoop::main().requestDisplayPass();
}

}

void StatusBarButton::setImage(ImageRef image)
{
    m_image = std::move(image);
    redisplay(*this);
}

void StatusBarButton::setImagePosition(CellImagePosition position)
{
    m_imagePosition = position;
    redisplay(*this);
}

void StatusBarButton::setFont(std::optional<Font> font)
{
    m_font = std::move(font);
    redisplay(*this);
}

void StatusBarButton::setAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    redisplay(*this);
}

void StatusBarButton::drawRect(Rect)
{
    auto* context = GraphicsContext::current();
    if (!context || !m_image || m_imagePosition == CellImagePosition::NoImage)
        return;
    Size size = m_image->size();
    Rect b = bounds();
    // Rounding keeps the origin on whole points: a 17 by 16 image in 24 by 22 would start at (3.5,
    // 3) and is drawn at (4, 3). An image larger than the button gets a negative origin and stays
    // centred.
    Rect destination = makeRect(std::round(b.minX() + b.width() / 2 - size.width / 2), std::round(b.minY() + b.height() / 2 - size.height / 2), size.width, size.height);
    context->drawImage(*m_image, destination, {}, CompositingOperation::SourceOver, 1.0);
}

}
