/*
 * Connects the outlet detailTextLabel when its object is a text field, answering false otherwise,
 * and leaves other names to the base class.
 */
#include <kit/NVDetailTableCellView.h>

bool NVDetailTableCellView::setInterfaceReference(const std::string& name, const std::shared_ptr<ns::Object>& object)
{
    if (name == "detailTextLabel") {
        auto label = std::dynamic_pointer_cast<ns::TextField>(object);
        if (label)
            setDetailTextLabel(label);
        return label != nullptr;
    }
    return NVTableCellView::setInterfaceReference(name, object);
}
