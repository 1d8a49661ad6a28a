#pragma once

#include <platform/graphics/Image.h>
#include <platform/ui/Control.h>

namespace ns {

// How an image view fits its image into its bounds.
enum class ImageScaling : int {
    ProportionallyDown = 0, // smaller to fit, keeping its proportions; never larger
    AxesIndependently = 1,  // exactly the bounds
    None = 2,               // its own size
    ProportionallyUpOrDown = 3,
};

// Shows an image, centred in its bounds. An interface file names it by `image` (a PNG of the
// bundle's resources).
class ImageView : public Control {
    NS_MAKEABLE_OBJECT(ImageView, Control)
public:
    ImageView() = default;
    explicit ImageView(Rect frame) : Control(frame) { }

    ImageRef image() const { return m_image; }
    void setImage(ImageRef);
    ImageScaling imageScaling() const { return m_imageScaling; }
    void setImageScaling(ImageScaling);
    // Where the image goes in the bounds; the zero rectangle without an image.
    Rect imageRect() const;

    void drawRect(Rect dirtyRect) override;
    // It shows, it takes no focus.
    bool acceptsFirstResponder() const override { return false; }
    bool setInterfaceProperty(const std::string& name, const std::string& text) override;

private:
    ImageRef m_image;
    ImageScaling m_imageScaling = ImageScaling::ProportionallyDown;
};

}
