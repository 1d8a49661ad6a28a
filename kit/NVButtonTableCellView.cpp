/*
 * Connects the outlet named "button"; an object of another type is refused and the current button
 * kept.
 */
#include <kit/NVButtonTableCellView.h>

bool NVButtonTableCellView::setInterfaceReference(const std::string& name, const std::shared_ptr<ns::Object>& object)
{
    if (name == "button") {
        auto button = std::dynamic_pointer_cast<ns::Button>(object);
        if (button)
            setButton(button);
        return button != nullptr;
    }
    return TableCellView::setInterfaceReference(name, object);
}
