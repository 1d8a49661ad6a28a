#pragma once

#include <platform/foundation/Value.h>
#include <platform/foundation/Date.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace ns {

class Timer;

// The settings store: the user's own values, kept in a property-list file, over a registration
// layer of defaults that is never written. A change is seen at once by every reader; the file is
// written later, in one atomic write of everything changed meanwhile, once no value has changed
// for kSaveDelay: a slider's drag is not a write per step, and the file only ever holds a state
// the program was in. synchronize() writes at once: the program calls it where waiting could lose
// a change or split one (a click's or a drag's end, a menu choice, sleep, quitting). Entries of
// kinds a setting does not hold are kept as read and written back with the rest.
class UserDefaults {
public:
    static constexpr double kSaveDelay = 0.3;

    // The store of the user's domain, $XDG_CONFIG_HOME/<bundle identifier>.plist. It is made on
    // first use, saves what is unsaved before the computer sleeps, and is never destroyed.
    static UserDefaults& standardUserDefaults();
    static std::filesystem::path standardPath();
    // Saves what the standard store has not saved yet; nothing when it was never opened.
    static void synchronizeStandardUserDefaults();

    // A store on a file of its own; the file is read now, and temporary files that earlier writes
    // left beside it are removed. Destroying it saves what is unsaved.
    explicit UserDefaults(std::filesystem::path file);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // Later registrations of a key replace earlier ones.
    void registerDefaults(const Dictionary&);
    // The user's own values only, without the registered defaults.
    const Dictionary& persistentDomain() const { return m_domain; }

    // The user's value, else the registered one, else none.
    Value objectForKey(const std::string& key) const;
    // Numbers convert among themselves; anything else, or nothing, reads as NO / 0.
    bool boolForKey(const std::string& key) const { return objectForKey(key).boolValue(); }
    std::int64_t integerForKey(const std::string& key) const { return objectForKey(key).integerValue(); }
    double doubleForKey(const std::string& key) const { return objectForKey(key).doubleValue(); }
    std::optional<std::string> stringForKey(const std::string& key) const;
    std::optional<Data> dataForKey(const std::string& key) const;
    std::optional<Date> dateForKey(const std::string& key) const;

    // A none value removes the key, so the registered default shows through again.
    void setObject(const std::string& key, Value);
    void setBool(const std::string& key, bool value) { setObject(key, Value(value)); }
    void setInteger(const std::string& key, std::int64_t value) { setObject(key, Value(value)); }
    void setDouble(const std::string& key, double value) { setObject(key, Value(value)); }
    void removeObjectForKey(const std::string& key);

    // Writes every unsaved change now; answers whether the file holds every value.
    bool synchronize();
    // Whether a change waits to be written.
    bool hasUnsavedChanges() const { return m_unsaved; }

    // One log line for a stored value of the wrong kind, the first time a key is found so:
    // "holds <what> where <expected> belongs; <consequence>".
    static constexpr const char* kUsingTheDefault = "using its default instead";
    void reportWrongKind(const std::string& key, const Value& stored, const std::string& expected, const std::string& consequence = kUsingTheDefault);
    // The stored boolean (or number) of `key`; another kind is reported and reads as the registered value.
    bool checkedBoolForKey(const std::string& key);

private:
    void load();
    void setAside(const std::string& reason);
    void didChange();
    void armSaveTimer(Date due);
    void saveTimerFired();
    bool write();
    void reportSaveFailure(const std::string& what);
    void removeLeftoverTemporaryFiles() const;

    std::filesystem::path m_path;
    Dictionary m_registered;
    Dictionary m_domain;
    bool m_unsaved = false;
    Date m_lastChange;
    std::shared_ptr<Timer> m_saveTimer;
    // Off when an unreadable file could not be moved aside: it is never overwritten.
    bool m_canWrite = true;
    // What the last save could not do; empty while saving works. A failure is logged once, when
    // it starts or changes, and the first save that works again says so.
    std::string m_saveFailure;
    std::set<std::string> m_reportedKeys;
};

// Only a regular file up to this size is read as a settings file.
inline constexpr std::size_t kMaximumSettingsFileSize = 4 * 1024 * 1024;

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::filesystem::path userConfigDirectory();

// The file a path leads to through symbolic links (the path itself when it is none); it need not exist.
std::filesystem::path followLinks(const std::filesystem::path&);

// Replaces the file in one step: a temporary file in the same folder is written, flushed to disk
// and renamed over it, so the file is always either the old or the new one. A symbolic link is
// followed and its target replaced; an existing file keeps its permission bits. Creates the
// folder when missing. Answers none on success, else the reason.
std::optional<std::string> writeFileAtomically(const std::filesystem::path&, std::string_view contents);

}
