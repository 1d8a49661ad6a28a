/*
 * Draws an image in a rectangle worked out at each call from the bounds, the image's size and the
 * scaling mode, so no stored layout can go stale. The setters ask for a redraw only when the value
 * differs, and properties from an interface file go through those same setters.
 */
#include <platform/graphics/GraphicsContext.h>
#include <platform/ui/ImageView.h>
#include <platform/ui/InterfaceValues.h>

#include <algorithm>

namespace ns {

void ImageView::setImage(ImageRef image)
{
    if (image == m_image)
        return;
    m_image = std::move(image);
    setNeedsDisplay(true);
}

void ImageView::setImageScaling(ImageScaling scaling)
{
    if (scaling == m_imageScaling)
        return;
    m_imageScaling = scaling;
    setNeedsDisplay(true);
}

Rect ImageView::imageRect() const
{
    if (!m_image)
        return zeroRect();
    Rect area = bounds();
    Size size = m_image->size();
    if (m_imageScaling == ImageScaling::AxesIndependently)
        return area;
    // An image without width or height skips the division. The smaller ratio makes the whole image
    // fit: 200 by 100 in bounds of 100 by 100 gives min(0.5, 1) = 0.5, so 100 by 50 with 25 left
    // above and below.
    if (m_imageScaling != ImageScaling::None && size.width > 0 && size.height > 0) {
        double scale = std::min(area.width() / size.width, area.height() / size.height);
        if (m_imageScaling == ImageScaling::ProportionallyDown)
            scale = std::min(scale, 1.0);
        size = { size.width * scale, size.height * scale };
    }
    return makeRect(area.minX() + (area.width() - size.width) / 2, area.minY() + (area.height() - size.height) / 2, size.width, size.height);
}

void ImageView::drawRect(Rect)
{
    auto context = GraphicsContext::current();
    if (!context || !m_image)
        return;
    context->drawImage(*m_image, imageRect(), zeroRect(), CompositingOperation::SourceOver, isEnabled() ? 1.0 : 0.5);
}

bool ImageView::setInterfaceProperty(const std::string& name, const std::string& text)
{
    if (name == "image") {
        auto image = Image::imageNamed(text);
        if (image)
            setImage(image);
        return image != nullptr;
    }
    if (name == "imageScaling") {
        auto number = interfaceNumber(text);
        // Checked before the cast, as ImageScaling names only 0 to 3; a fraction is cut off, so
        // 1.5 selects 1.
        if (!number || *number < 0 || *number > 3)
            return false;
        setImageScaling(static_cast<ImageScaling>(static_cast<int>(*number)));
        return true;
    }
    return Control::setInterfaceProperty(name, text);
}

}
