/*
 * Turns the XML of an interface file into connected objects. The three load functions narrow down
 * from a bundle resource to a path to text, and a Loader made for that one text does the work. It
 * first builds the tree, setting plain properties and placing children as it goes, and puts aside
 * whatever refers to other objects; then it connects those, and last it wakes the objects. Text
 * that cannot be parsed or has the wrong root yields nullopt, while later problems are logged with
 * their line and loading goes on without the part concerned.
 */
#include <platform/foundation/Log.h>
#include <platform/ui/Window.h>
#include <platform/ui/InterfaceFile.h>
#include <platform/ui/InterfaceObject.h>
#include <platform/ui/View.h>

#include <pugixml.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace ns {

namespace {

constexpr const char* kRootElement = "interface";

// A connection to make once all objects exist. For a "#id" value, `object` receives the object
// with that id as its `property`; for an outlet, `object` is itself handed to the owner's
// `property` and `id` stays empty.
struct Reference {
    std::shared_ptr<Object> object;
    std::string property;
    std::string id;
    // A handle into the parsed document, kept for the line number in log messages, so it must not
    // be used after the document in run() is gone.
    pugi::xml_node element;
};

// An empty `targetId` stands for the owner.
struct Action {
    std::shared_ptr<Object> object;
    std::string action;
    std::string targetId;
    pugi::xml_node element;
};

class Loader {
public:
    Loader(const std::string& text, std::string fileName, std::shared_ptr<Object> owner)
        : m_text(text), m_fileName(std::move(fileName)), m_owner(std::move(owner))
    {
    }

    std::optional<InterfaceFile::Objects> run()
    {
        pugi::xml_document document;
        auto parsed = document.load_buffer(m_text.data(), m_text.size());
        if (!parsed) {
            log("Interface file %@, line %ld: the file is damaged: %@", m_fileName, lineOf(parsed.offset), std::string(parsed.description()));
            return std::nullopt;
        }
        auto root = document.document_element();
        if (std::string(root.name()) != kRootElement) {
            complain(root, format("the root element is not <%@>", { kRootElement }));
            return std::nullopt;
        }
        InterfaceFile::Objects topLevel;
        // Only elements are built; comments and text between them are passed over. An element that
        // fails to build is left out of the result, and its siblings still load.
        for (auto element : root.children()) {
            if (element.type() != pugi::node_element)
                continue;
            if (auto object = build(element))
                topLevel.push_back(std::move(object));
        }
        // Must follow the whole build, since a reference may name an object that stands later in
        // the file, and must come before `document` goes out of scope.
        connect();
        // NOTE: every object is made and connected before any of them awakes; the owner awakes last.
        for (auto& object : m_built)
            interfaceObject(*object)->awakeFromNib();
        // An owner that is not an InterfaceObject is allowed; it is just not awakened.
        if (auto owner = m_owner ? dynamic_cast<InterfaceObject*>(m_owner.get()) : nullptr)
            owner->awakeFromNib();
        return topLevel;
    }

private:
    static InterfaceObject* interfaceObject(Object& object) { return dynamic_cast<InterfaceObject*>(&object); }

    long lineOf(std::ptrdiff_t offset) const
    {
        auto end = m_text.begin() + std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(m_text.size()));
        return 1 + static_cast<long>(std::count(m_text.begin(), end, '\n'));
    }

    void complain(const pugi::xml_node& element, const std::string& problem) const
    {
        log("Interface file %@, line %ld, <%@>: %@", m_fileName, lineOf(element.offset_debug()), std::string(element.name()), problem);
    }

    // Makes the object for an element and, by recursion, those inside it. Attributes are applied
    // before any child is built, and each child is complete with its own children before it is
    // placed. Null means that this element and everything inside it are skipped.
    std::shared_ptr<Object> build(const pugi::xml_node& element)
    {
        auto info = ClassInfo::named(element.name());
        auto object = info ? info->make() : nullptr;
        if (!object) {
            complain(element, info ? "the class cannot be made from an interface file" : "unknown class");
            return nullptr;
        }
        auto target = interfaceObject(*object);
        if (!target) {
            complain(element, "the class cannot be made from an interface file");
            return nullptr;
        }
        // Added before its children, so parents awake before what they contain. Every object in
        // this list has passed the cast above, which is why later code uses interfaceObject's
        // result without a null check.
        m_built.push_back(object);
        for (auto attribute : element.attributes()) {
            std::string name = attribute.name();
            std::string value = attribute.value();
            if (name == "id") {
                // emplace keeps the entry already there, so with a repeated id references go to
                // the first object.
                if (!m_byId.emplace(value, object).second)
                    complain(element, format("the id \"%@\" is used twice", { value }));
            } else if (name == "outlet") {
                m_outlets.push_back({ object, value, {}, element });
            } else if (name == "action") {
                m_actions.push_back({ object, value, element.attribute("target").value(), element });
            } else if (name == "target") {
                // Taken with the action.
            } else if (!value.empty() && value.front() == '#') {
                // Put aside without the "#", as the object named may not be built yet.
                m_references.push_back({ object, name, value.substr(1), element });
            } else if (!target->setInterfaceProperty(name, value)) {
                complain(element, format("unknown property \"%@\" or a value it cannot take: \"%@\"", { name, value }));
            }
        }
        for (auto child : element.children()) {
            if (child.type() != pugi::node_element)
                continue;
            auto made = build(child);
            if (made)
                place(element, object, child, made);
        }
        return object;
    }

    void place(const pugi::xml_node& element, const std::shared_ptr<Object>& parent, const pugi::xml_node& childElement, const std::shared_ptr<Object>& child)
    {
        auto view = std::dynamic_pointer_cast<View>(child);
        // Views and windows take children as subviews below; any other parent is first asked to
        // take the child itself, whatever its class. If it declines, a child that is no view is
        // reported by the first message and a view by the last.
        auto holder = std::dynamic_pointer_cast<View>(parent) || std::dynamic_pointer_cast<Window>(parent) ? nullptr : interfaceObject(*parent);
        if (holder && holder->addInterfaceChild(child))
            return;
        if (!view) {
            complain(childElement, format("only views can be placed inside <%@>", { element.name() }));
            return;
        }
        if (auto superview = std::dynamic_pointer_cast<View>(parent))
            superview->addSubview(view);
        else if (auto window = std::dynamic_pointer_cast<Window>(parent))
            window->Window::contentView()->addSubview(view);
        else
            complain(childElement, format("<%@> holds no views", { element.name() }));
    }

    std::shared_ptr<Object> objectWithId(const std::string& id, const pugi::xml_node& element) const
    {
        auto it = m_byId.find(id);
        if (it != m_byId.end())
            return it->second;
        complain(element, format("no object has the id \"%@\"", { id }));
        return nullptr;
    }

    void connect()
    {
        for (auto& r : m_references) {
            auto other = objectWithId(r.id, r.element);
            if (other && !interfaceObject(*r.object)->setInterfaceReference(r.property, other))
                complain(r.element, format("unknown property \"%@\" or a value it cannot take: \"#%@\"", { r.property, r.id }));
        }
        // Null for a missing owner and for one that is no InterfaceObject; each outlet in the file
        // is then reported.
        auto owner = m_owner ? interfaceObject(*m_owner) : nullptr;
        for (auto& outlet : m_outlets) {
            if (!owner || !owner->setInterfaceReference(outlet.property, outlet.object))
                complain(outlet.element, format("the owner (%@) has no outlet \"%@\"", { m_owner ? m_owner->className() : std::string("none"), outlet.property }));
        }
        for (auto& a : m_actions) {
            // An id that is not found has been logged by objectWithId already, so the loop just
            // moves on.
            std::shared_ptr<Object> target = a.targetId.empty() ? m_owner : objectWithId(a.targetId, a.element);
            if (!target)
                continue;
            if (!interfaceObject(*a.object)->setInterfaceAction(a.action, target))
                complain(a.element, format("the object sends no action \"%@\"", { a.action }));
        }
    }

    // A reference, not a copy: the text has to outlive the loader, as it does in loadText, where
    // the loader is a temporary.
    const std::string& m_text;
    std::string m_fileName;
    std::shared_ptr<Object> m_owner;
    InterfaceFile::Objects m_built;
    std::map<std::string, std::shared_ptr<Object>> m_byId;
    std::vector<Reference> m_references;
    std::vector<Reference> m_outlets;
    std::vector<Action> m_actions;
};

}

std::optional<InterfaceFile::Objects> InterfaceFile::load(const std::string& name, const std::shared_ptr<Object>& owner, const Bundle& bundle)
{
    auto path = bundle.pathForResource(name, Type);
    if (!path) {
        log("Could not find interface file %@.%@ in %@", name, Type, bundle.resourcePath().string());
        return std::nullopt;
    }
    return loadFile(*path, owner);
}

std::optional<InterfaceFile::Objects> InterfaceFile::loadFile(const std::filesystem::path& path, const std::shared_ptr<Object>& owner)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Tests the file stream, which fails when the file cannot be opened. An empty file sets the
    // fail bit on `bytes` instead, so it goes on to the parser and is reported as damaged.
    if (!in) {
        log("Could not load interface file %@: it cannot be read", path.string());
        return std::nullopt;
    }
    return loadText(bytes.str(), path.string(), owner);
}

std::optional<InterfaceFile::Objects> InterfaceFile::loadText(const std::string& text, const std::string& fileName, const std::shared_ptr<Object>& owner)
{
    return Loader(text, fileName, owner).run();
}

}
