// Resolving and creating the application data directory.

#include <fstream>
#include <map>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/data_dir.h"

namespace terrace {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "terrace-datadir-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

// The home directory of the password database, which is what an unset or empty HOME falls back to.
std::string password_home()
{
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

mode_t mode_of(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(DataDirTest, ResolvesFromXdgDataHomeOnlyWhenItIsAnAbsolutePath)
{
    ASSERT_FALSE(password_home().empty());
    struct Case {
        const char* name;
        std::map<std::string, std::string> env;  // a name missing here is unset
        std::string expected;
    };
    const Case cases[] = {
        {"xdg absolute", {{"XDG_DATA_HOME", "/xdg/data"}, {"HOME", "/home/fan"}}, "/xdg/data/com.terrace.app"},
        {"xdg absolute without home", {{"XDG_DATA_HOME", "/xdg"}}, "/xdg/com.terrace.app"},
        {"xdg empty", {{"XDG_DATA_HOME", ""}, {"HOME", "/home/fan"}}, "/home/fan/.local/share/com.terrace.app"},
        {"xdg relative", {{"XDG_DATA_HOME", "rel/dir"}, {"HOME", "/home/fan"}},
         "/home/fan/.local/share/com.terrace.app"},
        {"xdg dot-relative", {{"XDG_DATA_HOME", "./data"}, {"HOME", "/home/fan"}},
         "/home/fan/.local/share/com.terrace.app"},
        {"xdg unset", {{"HOME", "/home/fan"}}, "/home/fan/.local/share/com.terrace.app"},
        {"home unset", {}, password_home() + "/.local/share/com.terrace.app"},
        {"home empty", {{"HOME", ""}}, password_home() + "/.local/share/com.terrace.app"},
        {"xdg relative and home unset", {{"XDG_DATA_HOME", "data"}}, password_home() + "/.local/share/com.terrace.app"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EnvLookup env = [&](const char* name) -> const char* {
            auto found = c.env.find(name);
            return found == c.env.end() ? nullptr : found->second.c_str();
        };
        const auto resolved = resolve_app_data_dir(env);
        ASSERT_TRUE(resolved.has_value());
        EXPECT_EQ(resolved->string(), c.expected);
    }
}

TEST(DataDirTest, CreatesTheDirectoryAndItsMissingParentsWithMode0700)
{
    TempDir temp;
    const fs::path dir = temp.path / "share" / "deeper" / "com.terrace.app";
    ASSERT_EQ(ensure_data_dir(dir), std::nullopt);
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(mode_of(temp.path / "share"), 0700u);
    EXPECT_EQ(mode_of(temp.path / "share" / "deeper"), 0700u);
    EXPECT_EQ(mode_of(dir), 0700u);
    // Creating it again is fine and keeps what is inside.
    std::ofstream(dir / "app.db") << "x";
    ASSERT_EQ(ensure_data_dir(dir), std::nullopt);
    EXPECT_TRUE(fs::exists(dir / "app.db"));
}

TEST(DataDirTest, NarrowsAnExistingDirectoryThatOthersCouldEnter)
{
    TempDir temp;
    const fs::path parent = temp.path / "share";
    const fs::path dir = parent / "com.terrace.app";
    fs::create_directories(dir);
    ASSERT_EQ(::chmod(parent.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(ensure_data_dir(dir), std::nullopt);
    EXPECT_EQ(mode_of(dir), 0700u);
    // An existing parent is shared with other programs and keeps its mode.
    EXPECT_EQ(mode_of(parent), 0755u);
}

TEST(DataDirTest, ReportsTheBareOperatingSystemErrorWhenAFileIsInTheWay)
{
    TempDir temp;
    std::ofstream(temp.path / "blocked") << "not a directory";
    struct Case {
        const char* name;
        fs::path dir;
        std::string expected;
    };
    const Case cases[] = {
        {"file in place of the directory", temp.path / "blocked", "File exists"},
        {"file in place of a parent", temp.path / "blocked" / "com.terrace.app", "Not a directory"},
        {"empty path", fs::path(), "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = ensure_data_dir(c.dir);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(*error, c.expected);
        EXPECT_EQ(error->find("IO 错误"), std::string::npos);
    }
    EXPECT_TRUE(fs::is_regular_file(temp.path / "blocked"));
}

} // namespace
} // namespace terrace
