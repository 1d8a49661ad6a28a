/*
 * Answers feature tests from one process-wide profile of class names, operations, symbols and a
 * version number. Each query reads that profile through profile(), so a switch made by
 * setProfile() shows at the next query. The built-in profiles form a chain: each copies the one
 * before and adds to it, so an entry added to an older one appears in the newer ones too.
 */
#include <platform/foundation/System.h>

namespace ns {

namespace {

System::Profile& currentProfile()
{
    // Built from newest() on first use; setProfile() assigns over this same object, so a reference
    // taken earlier from profile() stays valid but then shows the new contents.
    static System::Profile profile = System::Profile::newest();
    return profile;
}

bool answers(const std::map<std::string, std::set<std::string>>& table, const std::string& className, const std::string& selector)
{
    auto it = table.find(className);
    // A class without an entry answers nothing, and find() leaves the table as it was.
    return it != table.end() && it->second.contains(selector);
}

}

System::Profile System::Profile::v10_8()
{
    Profile p;
    p.name = "10.8";
    p.foundationVersionNumber = 744.00;
    p.classes = { "NSAlert", "NSColor", "NSStatusItem", "NSWindow" };
    p.classOperations["NSColor"] = { "colorWithCGColor:" };
    return p;
}

System::Profile System::Profile::v10_9()
{
    Profile p = v10_8();
    p.name = "10.9";
    p.foundationVersionNumber = 855.11;
    p.classes.insert({ "NSStackView", "NSAppearance" });
    p.classOperations["NSAppearance"] = { "appearanceNamed:" };
    p.instanceOperations["NSAlert"].insert("beginSheetModalForWindow:completionHandler:");
    return p;
}

System::Profile System::Profile::v10_10()
{
    Profile p = v10_9();
    p.name = "10.10";
    p.foundationVersionNumber = 1151.16;
    p.classes.insert({ "NSVisualEffectView", "NSClickGestureRecognizer" });
    p.instanceOperations["NSWindow"].insert("titlebarAppearsTransparent");
    p.instanceOperations["NSStatusItem"].insert("button");
    p.symbols.insert("NSAppearanceNameVibrantDark");
    return p;
}

const System::Profile& System::profile()
{
    return currentProfile();
}

void System::setProfile(Profile profile)
{
    currentProfile() = std::move(profile);
}

bool System::classExists(const std::string& className)
{
    return profile().classes.contains(className);
}

bool System::classRespondsToSelector(const std::string& className, const std::string& selector)
{
    // A table entry alone is not enough: the class must be listed in classes as well.
    return classExists(className) && answers(profile().classOperations, className, selector);
}

bool System::instancesRespondToSelector(const std::string& className, const std::string& selector)
{
    return classExists(className) && answers(profile().instanceOperations, className, selector);
}

bool System::symbolExists(const std::string& name)
{
    return profile().symbols.contains(name);
}

double System::foundationVersionNumber()
{
    return profile().foundationVersionNumber;
}

}
