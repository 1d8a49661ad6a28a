/*
 * Covers the object model and the services built on it: key-value observation, class lookup by
 * name, notifications, text formatting and the log line. Thermostat is the observed object and
 * also serves as a sender and as a format argument; Recorder turns each change it is told of into
 * a string that the tests compare.
 */
#include "../support/TestSupport.h"

#include <platform/foundation/Log.h>
#include <platform/foundation/NotificationCenter.h>
#include <platform/foundation/Object.h>

using namespace ns;

namespace {

class Thermostat : public Object {
    NS_OBJECT(Thermostat, Object)
public:
    std::int64_t degrees = 0;
    // The setter announces only the key, so the old and new values that observers get have to be
    // read through here. Any other key gives an empty Value.
    Value valueForKey(const std::string& key) const override { return key == "degrees" ? Value(degrees) : Value(); }
    void setDegrees(std::int64_t d)
    {
        // The announcements must enclose the assignment: the old value can only be read before it
        // and the new one after it.
        willChangeValueForKey("degrees");
        degrees = d;
        didChangeValueForKey("degrees");
    }
};

class Recorder : public Object {
    NS_OBJECT(Recorder, Object)
public:
    std::vector<std::string> seen;
    // The context is compared with the recorder's own address, which tells apart two registrations
    // of one observer for the same key.
    void observeValueForKeyPath(const std::string& key, Object& object, const KeyValueChange& change, const void* context) override
    {
        seen.push_back(key + "=" + change.newValue.description() + " old=" + change.oldValue.description() + " from " + object.className()
            + (context == this ? " mine" : " other"));
    }
};

TEST(ObjectTest, ObserversGetTheNewAndOldValueWithTheirContext)
{
    auto t = std::make_shared<Thermostat>();
    auto r = std::make_shared<Recorder>();
    t->addObserver(r, "degrees", KeyValueObservingOptionNew | KeyValueObservingOptionOld, r.get());
    // A second registration with another context stands beside the first, and both are called in
    // the order they were added. This one does not ask for the old value, so it shows as (null).
    t->addObserver(r, "degrees", KeyValueObservingOptionNew, nullptr);
    t->setDegrees(21);
    EXPECT_EQ(r->seen, (std::vector<std::string> { "degrees=21 old=0 from Thermostat mine", "degrees=21 old=(null) from Thermostat other" }));

    // Removes only the registration with the null context. The next change therefore adds one
    // entry to the two already seen, making three.
    t->removeObserver(*r, "degrees", nullptr);
    t->setDegrees(22);
    EXPECT_EQ(r->seen.size(), 3u);
}

TEST(ObjectTest, AnObserverThatIsGoneIsSkipped)
{
    auto t = std::make_shared<Thermostat>();
    auto r = std::make_shared<Recorder>();
    t->addObserver(r, "degrees", KeyValueObservingOptionNew, nullptr);
    // Drops the test's only reference, so the registration is left pointing at an observer that no
    // longer exists.
    r.reset();
    t->setDegrees(5); // must not touch the freed observer (ASan would say)
    EXPECT_EQ(t->degrees, 5);
}

TEST(ObjectTest, ClassesAreKnownByNameWithTheirBase)
{
    Thermostat t;
    EXPECT_EQ(t.className(), "Thermostat");
    auto info = ClassInfo::named("Thermostat");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->isSubclassOf(Object::staticClassInfo()));
    // The relation runs one way: the base is no subclass of what derives from it.
    EXPECT_FALSE(Object::staticClassInfo().isSubclassOf(*info));
    EXPECT_EQ(ClassInfo::named("NoSuchClass"), nullptr);
}

TEST(NotificationCenterTest, PostsToObserversOfTheNameAndSender)
{
    auto& center = NotificationCenter::defaultCenter();
    auto a = std::make_shared<Thermostat>();
    auto b = std::make_shared<Thermostat>();
    std::vector<std::string> seen;
    // A null sender matches posts from anyone, while the next observer hears only a. The post from
    // b thus reaches one observer, the post from a both, and "Other" neither.
    auto any = center.addObserver("Changed", nullptr, [&](const Notification& n) { seen.push_back("any:" + n.userInfo.at("k").description()); });
    auto fromA = center.addObserver("Changed", a, [&](const Notification&) { seen.push_back("fromA"); });
    center.post("Changed", b, { { "k", Value(1) } });
    center.post("Changed", a, { { "k", Value(2) } });
    center.post("Other", a);
    EXPECT_EQ(seen, (std::vector<std::string> { "any:1", "any:2", "fromA" }));

    // The center outlives this test and the callbacks refer to the local seen, so both have to be
    // removed before it goes out of scope.
    center.removeObserver(any);
    center.removeObserver(fromA);
    center.post("Changed", a, { { "k", Value(3) } });
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_NE(&NotificationCenter::defaultCenter(), &NotificationCenter::workspaceCenter());
}

TEST(FormatTest, FillsTheConversionsTheSystemsTextsUse)
{
    auto t = std::make_shared<Thermostat>();
    std::shared_ptr<Thermostat> none;
    EXPECT_EQ(format("DEBUG: Could not %@ %@ to the login items", { "add", "com.example.helper" }),
        "DEBUG: Could not add com.example.helper to the login items");
    EXPECT_EQ(format("Screen %ld", { 2 }), "Screen 2");
    EXPECT_EQ(format("interval=%f, 100%%", { 0.8 }), "interval=0.800000, 100%");
    // A null object pointer and an empty Value both print as (null).
    EXPECT_EQ(format("%.2f|%@|%@", { 1.0 / 3, none, Value() }), "0.33|(null)|(null)");
    // rfind with position 0 looks only at the start, so this checks the prefix and leaves the
    // address open.
    EXPECT_EQ(format("%p", { static_cast<const void*>(t.get()) }).rfind("0x", 0), 0u);
    EXPECT_EQ(format("%@ %@", { "only one" }), "only one (null)") << "a missing argument is none, not a crash";
    // The first bracket comes from the format and the second from the object's description; the 13
    // characters compared stop before the part that varies.
    EXPECT_EQ(format("<%@>", { *t }).substr(0, 13), "<<Thermostat:");
}

TEST(LogTest, WritesOneLineWithTimeNameAndProcessId)
{
    testing::internal::CaptureStderr();
    log("Warning: %@ is %ld", "x", 3);
    std::string line = testing::internal::GetCapturedStderr();
    // The searched text includes the newline, so together with the count below it shows that the
    // message ends the only line.
    EXPECT_NE(line.find("[" + std::to_string(getpid()) + "] Warning: x is 3\n"), std::string::npos) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
}

}
