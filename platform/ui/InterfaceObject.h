#pragma once

#include <memory>
#include <string>

namespace ns {

class Object;

// What an object needs to appear in an interface file: its properties set from attribute text,
// references to other objects of the file (and, on the file's owner, its outlets), and the notice
// that the file has been loaded. Each answers false for a name it does not know, so the loader can
// say so; an override handles its own names and hands the rest to its base.
class InterfaceObject {
public:
    virtual ~InterfaceObject();

    virtual bool setInterfaceProperty(const std::string& name, const std::string& text);
    virtual bool setInterfaceReference(const std::string& name, const std::shared_ptr<Object>& object);
    // `action` with the owner (or an object of the file) as target; false when the object sends no actions.
    virtual bool setInterfaceAction(const std::string& action, const std::weak_ptr<Object>& target);
    virtual void awakeFromNib() { }
    // A child element of an object that is neither a view nor a window (a menu's items); false
    // when the object holds no children of that kind.
    virtual bool addInterfaceChild(const std::shared_ptr<Object>&) { return false; }
};

// Connects an outlet to an object of the file when it is of the outlet's class; answers whether it was.
template<class T, class O>
bool connectOutlet(std::shared_ptr<T>& outlet, const std::shared_ptr<O>& object)
{
    outlet = std::dynamic_pointer_cast<T>(object);
    return outlet != nullptr;
}

}
