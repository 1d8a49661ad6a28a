/*
 * Checks the autostart entries that login items are made of, from the quoting of the Exec value to
 * the file under the configuration folder. execArguments is a strict reader written apart from the
 * code under test, so a path has to survive a full round trip. The file tests share one entry
 * path: they write it through setLoginItemEnabled or by hand, then look at the file, the return
 * value or loginItemState.
 */
#include "../support/TestSupport.h"

#include <platform/foundation/LoginItems.h>

#include <map>

using namespace ns;
namespace fs = std::filesystem;

namespace {

// How a desktop reads an Exec value: the general string escapes first, then the quoting into
// arguments, then the field codes. None when the value is not well formed.
std::optional<std::vector<std::string>> execArguments(const std::string& value)
{
    // The first pass undoes the string escapes. A raw line break is refused because it would end
    // the key's line in the file. A literal backslash inside quotes thus takes four in the value:
    // this pass leaves two, the next one.
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '\n' || c == '\r')
            return std::nullopt;
        if (c != '\\') {
            text += c;
            continue;
        }
        // Steps onto the escaped character; a backslash with nothing after it is malformed.
        if (++i == value.size())
            return std::nullopt;
        static const std::map<char, char> escapes = { { 's', ' ' }, { 'n', '\n' }, { 't', '\t' }, { 'r', '\r' }, { '\\', '\\' } };
        auto escape = escapes.find(value[i]);
        if (escape == escapes.end())
            return std::nullopt;
        text += escape->second;
    }

    // These characters may stand only inside quotes. The space is absent because it separates
    // arguments, and % because the last pass deals with it.
    const std::string reserved = "\t\n\"'\\><~|&;$*?#`()";
    std::vector<std::string> arguments;
    std::string current;
    // Kept apart from current.empty() so that a quoted empty string counts as an argument while a
    // run of spaces adds none.
    bool inArgument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\') {
                // Inside quotes a backslash may precede only these four characters; before
                // anything else it makes the value malformed.
                if (++i == text.size() || std::string("\"`$\\").find(text[i]) == std::string::npos)
                    return std::nullopt;
                current += text[i];
            } else {
                current += c;
            }
        } else if (c == ' ') {
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else if (c == '"') {
            // A quote may open in the middle of an argument and does not split it: a"b c"d reads
            // as the single argument ab cd.
            quoted = inArgument = true;
        } else if (reserved.find(c) != std::string::npos) {
            return std::nullopt;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments.push_back(current);

    // Field codes are expanded after splitting, so they cannot change where arguments begin or
    // end. 100%%/x becomes 100%/x, while %f makes the whole value unreadable.
    for (auto& argument : arguments) {
        std::string expanded;
        for (std::size_t i = 0; i < argument.size(); ++i) {
            if (argument[i] != '%') {
                expanded += argument[i];
                continue;
            }
            // Any field code but %% would put something else on the command line.
            if (++i == argument.size() || argument[i] != '%')
                return std::nullopt;
            expanded += '%';
        }
        argument = expanded;
    }
    return arguments;
}

// Collects key=value lines, splitting at the first equals sign so that a value may contain more of
// them. Groups are not told apart and a repeated key keeps its last value. Text after the final
// newline is not read, and without a newline firstLine stays as it was.
std::map<std::string, std::string> entryKeys(const std::string& contents, std::string& firstLine)
{
    std::map<std::string, std::string> keys;
    std::size_t start = 0;
    for (std::size_t end; (end = contents.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = contents.substr(start, end - start);
        if (start == 0)
            firstLine = line;
        if (auto equals = line.find('='); equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

// Serves both as the identifier passed to the login item functions and as the entry's file name
// without its extension.
constexpr const char* kHelper = "com.norvale.duskwardhelper";

TEST(LoginItemsTest, TheExecValueReadsBackAsExactlyTheProgramWhateverItsPath)
{
    // Each path must come back as one argument, byte for byte. The last one holds a backslash
    // followed by s, which must not turn into a space, and the one with line breaks must not carry
    // them raw into the value.
    const std::vector<std::string> paths = {
        "/usr/bin/dusk-warden",
        "/opt/Dusk Warden/bin/dusk warden",
        "/tmp/quote\"d",
        "/tmp/it's",
        "/tmp/`touch pwned`",
        "/tmp/$HOME/$(id)",
        "/tmp/back\\slash\\\\double",
        "/tmp/100%/x %f %u %%",
        "/tmp/a;b&c|d>e<f~g*h?i#j(k)",
        "/tmp/new\nline\rand\ttab",
        "/tmp/\\\"mixed\\`$%\\",
        " leading space",
        "/tmp/\\s not an escape",
    };
    for (const auto& path : paths) {
        auto value = desktopEntryExecValue(path);
        EXPECT_EQ(execArguments(value), std::vector<std::string> { path }) << value;
    }
}

class LoginItemsFileTest : public dw::test::HeadlessTest {
protected:
    // concat appends to the whole name; replace_extension would take the part after the
    // identifier's last dot for an extension and drop it.
    fs::path entry = configDir.path() / "autostart" / fs::path(kHelper).concat(".desktop");
};

TEST_F(LoginItemsFileTest, EnablingWritesAnEntryThatStartsThisProgramAndDisablingRemovesIt)
{
    EXPECT_EQ(loginItemPath(kHelper), entry);
    ASSERT_TRUE(setLoginItemEnabled(kHelper, true));

    std::string firstLine;
    auto keys = entryKeys(dw::test::readFile(entry), firstLine);
    EXPECT_EQ(firstLine, "[Desktop Entry]");
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Name"], "Dusk Warden");
    EXPECT_EQ(keys["Icon"], "com.norvale.duskwarden") << "the installed icon's name";
    // The link /proc/self/exe names the running binary, which here is the test program itself.
    EXPECT_EQ(execArguments(keys["Exec"]), std::vector<std::string> { fs::read_symlink("/proc/self/exe").string() });

    // Enabling again replaces the entry; disabling an absent entry is no failure.
    EXPECT_TRUE(setLoginItemEnabled(kHelper, true));
    EXPECT_TRUE(setLoginItemEnabled(kHelper, false));
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_TRUE(setLoginItemEnabled(kHelper, false));
}

// Desktops turn an autostart entry off in its main group, in either of two ways, or delete it.
TEST_F(LoginItemsFileTest, TheStateReadsWhatTheDesktopDidWithTheEntry)
{
    EXPECT_EQ(loginItemState(kHelper), LoginItemState::Missing);
    ASSERT_TRUE(setLoginItemEnabled(kHelper, true));
    EXPECT_EQ(loginItemState(kHelper), LoginItemState::Enabled);
    const std::string head = "[Desktop Entry]\nType=Application\nExec=x\n";
    // The key has to match whole and stand in the main group: X-Hidden, Hidden[de], a comment and
    // a key under another group leave the entry enabled. Spaces around the equals sign and a
    // carriage return at the line's end do not matter.
    const std::pair<std::string, LoginItemState> cases[] = {
        { head + "Hidden=true\n", LoginItemState::Disabled },
        { head + "X-GNOME-Autostart-enabled=false\n", LoginItemState::Disabled },
        { head + "Hidden = true\r\n", LoginItemState::Disabled },
        { head + "Hidden=false\nX-GNOME-Autostart-enabled=true\n", LoginItemState::Enabled },
        { head + "X-Hidden=true\nHidden[de]=true\n", LoginItemState::Enabled },
        { head + "[Desktop Action off]\nHidden=true\n", LoginItemState::Enabled },
        { "# Hidden=true\n" + head, LoginItemState::Enabled },
    };
    for (const auto& [contents, state] : cases) {
        dw::test::writeFile(entry, contents);
        EXPECT_EQ(loginItemState(kHelper), state) << contents;
    }
}

TEST_F(LoginItemsFileTest, AnEntryThatCannotBeWrittenOrRemovedIsAFailure)
{
    // A file where the autostart folder should be, and a folder where the entry should be, stop
    // the change whoever runs the test.
    dw::test::writeFile(configDir.path() / "autostart", "not a folder");
    EXPECT_FALSE(setLoginItemEnabled(kHelper, true));
    // Nothing can exist beneath a plain file, so the entry is already absent and disabling
    // succeeds.
    EXPECT_TRUE(setLoginItemEnabled(kHelper, false));

    fs::remove(configDir.path() / "autostart");
    // The folder gets a file inside because an empty folder could still go with a plain remove.
    dw::test::writeFile(entry / "inside", "");
    EXPECT_FALSE(setLoginItemEnabled(kHelper, false));
    EXPECT_FALSE(setLoginItemEnabled(kHelper, true));
}

TEST_F(LoginItemsFileTest, AnIdentifierThatIsNotAPlainFileNameIsRefused)
{
    // The last identifier gives its length so that the zero byte stays in; read as a C string it
    // would pass for the plain name a.
    for (const auto& identifier : { std::string(), std::string("."), std::string(".."), std::string("a/b"), std::string("../../.bashrc"),
             std::string("a\0b", 3) }) {
        EXPECT_FALSE(setLoginItemEnabled(identifier, true)) << identifier;
        EXPECT_FALSE(setLoginItemEnabled(identifier, false)) << identifier;
    }
    // A refusal must come before any folder is made, so not even autostart may be there.
    EXPECT_TRUE(fs::is_empty(configDir.path()));
}

}
