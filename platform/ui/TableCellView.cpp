#include <platform/ui/TableCellView.h>

namespace ns {

void TableCellView::setBackgroundStyle(BackgroundStyle style)
{
    m_backgroundStyle = style;
}

bool TableCellView::setInterfaceReference(const std::string& name, const std::shared_ptr<Object>& object)
{
    if (name == "textField") {
        auto field = std::dynamic_pointer_cast<TextField>(object);
        if (field)
            setTextField(field);
        return field != nullptr;
    }
    return View::setInterfaceReference(name, object);
}

}
