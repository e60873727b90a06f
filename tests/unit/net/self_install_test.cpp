/*
 * Checks two things the self-update depends on: which paths count as belonging to the system's
 * package manager, and how the new program is staged as "terrace.new" beside the old one. The
 * staging tests start from a fresh temporary folder holding a copy of /bin/false, so an install of
 * /bin/true shows in the bytes. A StagedExecutable goes through create, write, finish and install
 * in that order; one that leaves scope before its install is expected to take its file with it.
 */
#include <fstream>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/app_error.h"
#include "net/self_install.h"
#include "signed_packages.h"
#include "temp_dir.h"

namespace terrace {
namespace {

using testing::read_bytes;
using testing::TempDir;

TEST(SystemPackagePath, IsUnderUsrButNotUsrLocal)
{
    struct Case {
        const char* path;
        bool system;
    };
    // The answer follows the resolved path, not the text: "/usr/./local/bin/terrace" lies in
    // /usr/local and gives false, while "/usr/local/../bin/terrace" lies in /usr/bin and gives
    // true. The prefix itself, "/usr", is not a path under it.
    const Case cases[] = {
        {"/usr/bin/terrace", true},
        {"/usr/lib/terrace/terrace", true},
        {"/usr/games/terrace", true},
        {"/usr/localbin/terrace", true},       // only the folder named "local" is the administrator's
        {"/usr/local/bin/terrace", false},
        {"/usr/local/terrace", false},
        {"/usr/./local/bin/terrace", false},
        {"/usr/local/../bin/terrace", true},
        {"/usrx/bin/terrace", false},
        {"/opt/terrace/terrace", false},
        {"/home/fan/.local/bin/terrace", false},
        {"/home/fan/usr/bin/terrace", false},
        {"/usr", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(is_system_package_path(c.path), c.system);
        // A trailing slash on the prefix must not change the answer for any of the paths.
        EXPECT_EQ(is_system_package_path(c.path, "/usr/"), c.system);
    }
}

class StagedFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_executable = m_dir.path() / "terrace";
        std::filesystem::copy_file("/bin/false", m_executable);
        ::chmod(m_executable.c_str(), 0751);
    }

    void write_file(const std::filesystem::path& path, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the text is in the file when
        // the helper returns.
        std::ofstream(path, std::ios::binary) << text;
    }

    TempDir m_dir;
    std::filesystem::path m_executable;
    // Declared after m_dir because its initializer reads m_dir, and members are initialized in the
    // order of their declaration.
    std::filesystem::path m_staged = m_dir.path() / "terrace.new";
};

TEST_F(StagedFileTest, AtStartOnlyALeftoverNoInstanceHoldsIsRemoved)
{
    const auto elsewhere = m_dir.path() / "elsewhere";
    write_file(elsewhere, "someone else's file");
    struct Case {
        const char* name;
        std::function<void()> make;
        bool removed;
    };
    // Lives outside the loop because the last case must still hold the staged file while the
    // checks run. That case has to stay last: once this is set, the clean-up at the end of each
    // round is skipped.
    std::optional<StagedExecutable> running;
    const Case cases[] = {
        {"a download cut short", [&] { write_file(m_staged, "\x7f" "ELF half"); }, true},
        {"an empty file", [&] { write_file(m_staged, ""); }, true},
        // The link goes; what it points to stays.
        {"a link", [&] { std::filesystem::create_symlink(elsewhere, m_staged); }, true},
        {"a dangling link", [&] { std::filesystem::create_symlink(m_dir.path() / "gone", m_staged); }, true},
        {"a folder", [&] { std::filesystem::create_directory(m_staged); }, false},
        {"nothing", [] {}, false},
        {"a download another instance is writing now",
         [&] {
             running.emplace(StagedExecutable::create(m_executable));
             running->write("\x7f" "ELF");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        // symlink_status looks at the link itself. A plain exists() follows it and would report
        // the dangling link as absent.
        const bool existed = std::filesystem::exists(std::filesystem::symlink_status(m_staged));
        EXPECT_EQ(remove_stale_staged_executable(m_executable), c.removed);
        // What was there stays unless it was reported as removed: the folder gives true && !false,
        // so it must remain; a link gives true && !true, so it must be gone.
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(m_staged)), existed && !c.removed);
        EXPECT_EQ(read_bytes(elsewhere), "someone else's file");
        EXPECT_TRUE(read_bytes(m_executable) == read_bytes("/bin/false"));
        // The folder survives the call under test and would block the next case, so it is removed
        // here; where nothing is left, the removal does no harm.
        std::error_code ignored;
        if (!running)
            std::filesystem::remove(m_staged, ignored);
    }
    // Destroying the unfinished download removes its own file.
    running.reset();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(m_staged)));
    // Other names beside the executable are never touched.
    write_file(m_dir.path() / "terrace.new.1", "x");
    write_file(m_dir.path() / "terrace.old", "x");
    EXPECT_FALSE(remove_stale_staged_executable(m_executable));
    EXPECT_TRUE(std::filesystem::exists(m_dir.path() / "terrace.new.1"));
    EXPECT_TRUE(std::filesystem::exists(m_dir.path() / "terrace.old"));
}

TEST_F(StagedFileTest, ALinkPlantedAsTheStagedFileIsNeverWrittenThrough)
{
    const auto victim = m_dir.path() / "victim";
    write_file(victim, "precious");
    std::filesystem::create_symlink(victim, m_staged);
    {
        // If create() opened the existing name and followed the link, the bytes of /bin/true would
        // end up in the victim.
        StagedExecutable staged = StagedExecutable::create(m_executable);
        staged.write(read_bytes("/bin/true"));
        staged.finish();
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(m_staged)));
        staged.install();
    }
    EXPECT_EQ(read_bytes(victim), "precious");
    EXPECT_TRUE(read_bytes(m_executable) == read_bytes("/bin/true"));
    struct stat installed {};
    ASSERT_EQ(::stat(m_executable.c_str(), &installed), 0);
    // The mask drops the file type and keeps the permission bits. 0751 is the mode SetUp gave the
    // old program, so the install must carry it over to the new one.
    EXPECT_EQ(installed.st_mode & 07777, 0751u);
}

TEST_F(StagedFileTest, AFileDroppedBeforeItsInstallIsRemoved)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool finish;
        const char* refusal;  // of finish(), or nothing
    };
    const Case cases[] = {
        {"dropped while writing", "\x7f" "ELF part", false, nullptr},
        {"dropped once finished", read_bytes("/bin/true"), true, nullptr},
        {"not a program", "#!/bin/sh\nrm -rf ~\n", true, "更新包不是可执行文件，已拒绝"},
        {"nothing written", "", true, "更新包不是可执行文件，已拒绝"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The enclosing block ends the life of `staged` before the checks after it, which look
            // at what its destructor left.
            StagedExecutable staged = StagedExecutable::create(m_executable);
            staged.write(c.bytes);
            EXPECT_TRUE(std::filesystem::exists(m_staged));
            if (c.finish) {
                try {
                    staged.finish();
                    // Reached when finish() accepts the bytes, so a case that names a refusal
                    // fails here.
                    EXPECT_EQ(c.refusal, nullptr);
                } catch (const AppError& error) {
                    // An ASSERT, because the comparison after it must not be given a null text.
                    ASSERT_NE(c.refusal, nullptr) << error.message();
                    EXPECT_EQ(error.message(), c.refusal);
                }
            }
        }
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(m_staged)));
        EXPECT_TRUE(read_bytes(m_executable) == read_bytes("/bin/false"));
    }
}

} // namespace
} // namespace terrace
