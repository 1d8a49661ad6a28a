#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ns {

class Object;

// A class known by name: its name, its base class and, for classes that can be made by name, a factory.
class ClassInfo {
public:
    using Factory = std::function<std::shared_ptr<Object>()>;

    ClassInfo(std::string name, const ClassInfo* base, Factory factory = {});

    const std::string& name() const { return m_name; }
    const ClassInfo* base() const { return m_base; }
    bool isSubclassOf(const ClassInfo& other) const;
    std::shared_ptr<Object> make() const { return m_factory ? m_factory() : nullptr; }

    // The registered class of that name, or nullptr. A class registers itself the first time its
    // ClassInfo is asked for, or through registerClass.
    static const ClassInfo* named(const std::string& name);
    static void registerClass(const ClassInfo&);

private:
    std::string m_name;
    const ClassInfo* m_base;
    Factory m_factory;
};

}

// Declares a class's ClassInfo. Put it first in the class body: NS_OBJECT(Timer, Object).
#define NS_OBJECT(ClassName, BaseName)                                                                 \
public:                                                                                                \
    static const ::ns::ClassInfo& staticClassInfo()                                                    \
    {                                                                                                  \
        static const ::ns::ClassInfo info(#ClassName, &BaseName::staticClassInfo());                   \
        return info;                                                                                   \
    }                                                                                                  \
    const ::ns::ClassInfo& classInfo() const override { return staticClassInfo(); }                    \
                                                                                                       \
private:

// The same for a class that interface files can make by name: it registers itself when the program
// starts, with a factory that makes an instance with its default constructor.
#define NS_MAKEABLE_OBJECT(ClassName, BaseName)                                                        \
public:                                                                                                \
    static const ::ns::ClassInfo& staticClassInfo()                                                    \
    {                                                                                                  \
        static const ::ns::ClassInfo info(#ClassName, &BaseName::staticClassInfo(),                    \
            [] { return std::static_pointer_cast<::ns::Object>(std::make_shared<ClassName>()); });     \
        return info;                                                                                   \
    }                                                                                                  \
    const ::ns::ClassInfo& classInfo() const override { return staticClassInfo(); }                    \
                                                                                                       \
private:                                                                                               \
    static inline const bool s_nsRegistered = (static_cast<void>(staticClassInfo()), true);
