/*
 * Passes a row's background style on to the controls directly inside a cell view, and connects the
 * text field and image view named by an interface file.
 */
#include <platform/ui/TableCellView.h>

namespace ns {

void TableCellView::setBackgroundStyle(BackgroundStyle style)
{
    m_backgroundStyle = style;
    for (auto& subview : std::vector(subviews())) {
        // A TextField is a Control too, so it is tried first: its setter is virtual, and going
        // straight to the cell would bypass an override.
        if (auto field = std::dynamic_pointer_cast<TextField>(subview))
            field->setBackgroundStyle(style);
        else if (auto control = std::dynamic_pointer_cast<Control>(subview))
            control->cell()->setBackgroundStyle(style);
    }
}

bool TableCellView::setInterfaceReference(const std::string& name, const std::shared_ptr<Object>& object)
{
    if (name == "textField" || name == "imageView") {
        auto field = std::dynamic_pointer_cast<TextField>(object);
        auto image = std::dynamic_pointer_cast<ImageView>(object);
        if (name == "textField" ? !field : !image)
            return false;
        if (field)
            setTextField(field);
        else
            setImageView(image);
        return true;
    }
    return View::setInterfaceReference(name, object);
}

}
