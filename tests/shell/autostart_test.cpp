/*
 * Checks what the autostart entry contains and where it is kept. The text cases call
 * autostart_entry_text alone and touch no files, while the TempHome case runs the whole cycle of
 * path, enable, query and disable. Home directory and environment lookup are passed in as
 * arguments, so that cycle works in a temporary directory and not on the user's own entry.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include <gtest/gtest.h>

#include "shell/autostart.h"

namespace terrace::shell {
namespace {

// A file that cannot be opened reads as an empty string, which never equals a real entry.
std::string read_all(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TempHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/terrace-autostart-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_home = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_home); }
    std::filesystem::path m_home;
};

TEST(AutostartEntry, QuotesAnExecutablePathWithABlank)
{
    EXPECT_EQ(autostart_entry_text("/opt/My Apps/terrace"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Version=1.0\n"
              "Name=Terrace\n"
              "Comment=Terracestartup script\n"
              "Exec=\"/opt/My Apps/terrace\" \n"
              "StartupNotify=false\n"
              "Terminal=false\n");
}

// Two layers of escaping add up: quoting puts a backslash before $, " and \, and the entry's
// string format then doubles each backslash. One backslash in the path thus becomes four in the
// file, while % is doubled.
TEST(AutostartEntry, EscapesReservedCharactersOfTheExecLine)
{
    struct Case {
        const char* path;
        const char* exec_line;
    };
    const Case cases[] = {
        {"/usr/bin/terrace", "Exec=\"/usr/bin/terrace\" \n"},
        {"/home/a$b/terrace", "Exec=\"/home/a\\\\$b/terrace\" \n"},
        {"/home/x\"y/terrace", "Exec=\"/home/x\\\\\"y/terrace\" \n"},
        {"/home/50%/terrace", "Exec=\"/home/50%%/terrace\" \n"},
        {"/home/a\\b/terrace", "Exec=\"/home/a\\\\\\\\b/terrace\" \n"},
        // A line break in the path must not start a line of its own in the entry.
        {"/home/a\nExec=evil", "Exec=\"/home/a\\nExec=evil\" \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string text = autostart_entry_text(c.path);
        EXPECT_NE(text.find(c.exec_line), std::string::npos) << text;
        // The entry has a header and seven keys, so 8 line breaks. An unescaped one from the path
        // would make 9.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);
    }
}

TEST_F(TempHome, EnableWritesTheEntryWhereXdgConfigHomeSaysAndDisableRemovesIt)
{
    const std::string config_home = (m_home / "cfg").string();
    struct Case {
        const char* name;
        const char* xdg_config_home;   // nullptr: unset
        std::filesystem::path entry;
    };
    // The first three rows share one path, so each must remove its entry or the next row would
    // start out enabled.
    const Case cases[] = {
        {"unset", nullptr, m_home / ".config/autostart/Terrace.desktop"},
        {"empty", "", m_home / ".config/autostart/Terrace.desktop"},
        {"relative", "cfg", m_home / ".config/autostart/Terrace.desktop"},
        {"absolute", config_home.c_str(), m_home / "cfg/autostart/Terrace.desktop"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const EnvLookup env = [&row](const char* name) {
            return std::string_view(name) == "XDG_CONFIG_HOME" ? row.xdg_config_home : nullptr;
        };
        EXPECT_EQ(autostart_entry_path(m_home, env), row.entry);
        EXPECT_FALSE(autostart_enabled(m_home, env));
        enable_autostart(m_home, "/opt/My Apps/terrace", env);
        EXPECT_TRUE(autostart_enabled(m_home, env));
        EXPECT_EQ(read_all(row.entry), autostart_entry_text("/opt/My Apps/terrace"));

        disable_autostart(m_home, env);
        EXPECT_FALSE(std::filesystem::exists(row.entry));
        EXPECT_FALSE(autostart_enabled(m_home, env));
        EXPECT_NO_THROW(disable_autostart(m_home, env));   // switching off twice is fine
    }
}

} // namespace
} // namespace terrace::shell
