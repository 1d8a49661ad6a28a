#pragma once

#include <platform/graphics/Font.h>
#include <platform/graphics/Image.h>
#include <platform/ui/View.h>

#include <optional>

namespace ns {

// Where a button's image stands beside its title.
enum class CellImagePosition {
    NoImage = 0,
    ImageOnly = 1,
    ImageLeft = 2,
    ImageRight = 3,
};

enum class TextAlignment {
    Left = 0,
    Right = 1,
    Center = 2,
};

// The button of a status item: the content of the item's window, showing the item's image. What
// it drew is what the desktop shows as the tray icon.
class StatusBarButton final : public View {
    NS_OBJECT(StatusBarButton, View)
public:
    explicit StatusBarButton(Rect frame) : View(frame) { }

    const ImageRef& image() const { return m_image; }
    void setImage(ImageRef image);
    CellImagePosition imagePosition() const { return m_imagePosition; }
    void setImagePosition(CellImagePosition position);
    // None: the desktop's own.
    const std::optional<Font>& font() const { return m_font; }
    void setFont(std::optional<Font> font);
    TextAlignment alignment() const { return m_alignment; }
    void setAlignment(TextAlignment alignment);

    // The image, whole, centred in the bounds on whole points.
    void drawRect(Rect dirtyRect) override;

private:
    ImageRef m_image;
    CellImagePosition m_imagePosition = CellImagePosition::NoImage;
    std::optional<Font> m_font;
    TextAlignment m_alignment = TextAlignment::Left;
};

}
