/*
 * Ends the chain of overrides: a property, reference or action that no derived class has taken is
 * refused here, with nothing changed.
 */
#include <platform/ui/InterfaceObject.h>

namespace ns {

InterfaceObject::~InterfaceObject() = default;

bool InterfaceObject::setInterfaceProperty(const std::string&, const std::string&)
{
    return false;
}

bool InterfaceObject::setInterfaceReference(const std::string&, const std::shared_ptr<Object>&)
{
    return false;
}

bool InterfaceObject::setInterfaceAction(const std::string&, const std::weak_ptr<Object>&)
{
    return false;
}

}
