#pragma once

#include <platform/foundation/Bundle.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {

class Object;

// Interface files: XML files NAME.nib in the resources folder. The root element is <interface>;
// every element inside names a registered class and makes one object of it. Its attributes set
// the object's properties, in their order; a value "#ID" refers to the object with id="ID".
// outlet="NAME" connects the object to that outlet of the file's owner, action="NAME:" makes the
// owner (or target="ID") the target of the object's action. A view element's child elements are its
// subviews; a window element's are subviews of its content view. Once every object is made and
// connected, each gets awakeFromNib in the file's order, and the owner last.
//
// A damaged file, an unknown class, an unknown property, a reference to no such id and an outlet
// the owner does not have are each one log line with the file, the line and the element; loading
// goes on without that piece (a damaged file loads nothing).
class InterfaceFile {
public:
    static constexpr const char* Type = "nib";

    // The objects at the top of the file, or none when the file is missing or damaged.
    using Objects = std::vector<std::shared_ptr<Object>>;
    static std::optional<Objects> load(const std::string& name, const std::shared_ptr<Object>& owner, const Bundle& bundle = Bundle::mainBundle());
    static std::optional<Objects> loadFile(const std::filesystem::path& path, const std::shared_ptr<Object>& owner);
    // `fileName` names the text in log lines.
    static std::optional<Objects> loadText(const std::string& text, const std::string& fileName, const std::shared_ptr<Object>& owner);
};

}
