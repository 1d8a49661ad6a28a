#pragma once

#include <map>
#include <set>
#include <string>

namespace ns {

// The system version the program believes it runs on, for the feature tests that choose between the
// older and the newer behaviour: which classes exist (by their platform names, "NSVisualEffectView"),
// which operations a class ("NSAppearance" answers "appearanceNamed:") or its instances (an
// "NSWindow" answers "titlebarAppearsTransparent") answer, and the core-library version number.
// The default is the newest profile; tests switch to another, or to one of their own.
class System {
public:
    struct Profile {
        std::string name;
        double foundationVersionNumber = 0;
        std::set<std::string> classes;
        // By class name: the operations the class itself answers, and those its instances answer.
        std::map<std::string, std::set<std::string>> classOperations;
        std::map<std::string, std::set<std::string>> instanceOperations;
        // Weakly linked constants that the system defines ("NSAppearanceNameVibrantDark").
        std::set<std::string> symbols;

        static Profile v10_8();
        static Profile v10_9();
        static Profile v10_10();
        static Profile newest() { return v10_10(); }
    };

    static const Profile& profile();
    static void setProfile(Profile);

    static bool classExists(const std::string& className);
    static bool classRespondsToSelector(const std::string& className, const std::string& selector);
    static bool instancesRespondToSelector(const std::string& className, const std::string& selector);
    static double foundationVersionNumber();
    static bool symbolExists(const std::string& name);
};

}
