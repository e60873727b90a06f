// Start-up over a damaged app.db: the file is moved aside byte for byte with its companions and a
// new database is opened; a sound file, and failures that are not damage (permissions, a
// directory in the way), are left exactly as they were. Real files in a temporary directory.

#include <algorithm>
#include <fstream>
#include <sstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/app_error.h"
#include "base/logger.h"
#include "store/damaged_database.h"
#include "store/schema.h"
#include "temp_dir.h"
#include "utc_time.h"

namespace terrace {
namespace {

namespace fs = std::filesystem;

const auto kNow = testing::utc(2026, 7, 19, 19, 0, 0);
constexpr const char* kBroken = "app.db.broken-20260719T190000Z";

std::string read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compares without printing the bytes: a failing check says only the sizes.
::testing::AssertionResult holds_bytes(const fs::path& path, const std::string& expected)
{
    const std::string actual = read_bytes(path);
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << path << " holds " << actual.size() << " bytes that differ from the "
                                         << expected.size() << " expected";
}

void write_bytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::int64_t count_rows(Connection& db, const char* table)
{
    auto query = db.prepare(std::string("SELECT COUNT(*) FROM ") + table);
    query.step();
    return query.integer(0);
}

// A database as the application leaves it after a tournament: every table migrated, 104 matches
// and some picks, closed (so its log is checkpointed into the file). A few dozen pages.
void write_real_database(const fs::path& path)
{
    Connection db = open_app_database(path);
    db.transaction([&] {
        auto insert = db.prepare("INSERT INTO matches (id, utc_kickoff, stage, home, away, venue) "
                                 "VALUES (?1, '2026-06-11T19:00:00Z', 'group', 'MEX', 'RSA', ?2)");
        for (int id = 1; id <= 104; ++id) {
            insert.bind(1, id).bind(2, "Estadio Azteca, Mexico City, match " + std::to_string(id)).run();
            insert.reset();
        }
        db.exec("INSERT INTO predictions (match_id, pick) VALUES (1, 'DRAW'), (2, 'HOME_WIN'), (3, 'AWAY_WIN')");
    });
}

std::vector<std::string> set_aside_names(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".broken-") != std::string::npos)
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class DamagedDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { log::open_file(m_log); }
    void TearDown() override { log::open_file(std::nullopt); }

    fs::path db_path() const { return m_dir.path() / "app.db"; }

    std::vector<std::string> error_lines()
    {
        std::vector<std::string> lines;
        std::istringstream in(read_bytes(m_log));
        for (std::string line; std::getline(in, line);)
            if (line.find("[ERROR]") != std::string::npos)
                lines.push_back(line);
        return lines;
    }

    testing::TempDir m_dir;
    testing::TempDir m_log_dir;
    fs::path m_log = m_log_dir.path() / "terrace.log";
};

TEST_F(DamagedDatabaseTest, ADamagedFileIsSetAsideByteForByteAndANewDatabaseOpens)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        bool with_companions;
    };
    const Case cases[] = {
        {"garbage", [](const fs::path& p) { write_bytes(p, std::string(3000, 'x') + "not a database"); }, false},
        {"garbage with a stale log beside it",
         [](const fs::path& p) { write_bytes(p, "PK\x03\x04 an archive, not a database" + std::string(5000, '\0')); },
         true},
        {"a real file cut in half",
         [](const fs::path& p) {
             write_real_database(p);
             fs::resize_file(p, fs::file_size(p) / 2);
         },
         false},
        {"a real file with one page overwritten",
         [](const fs::path& p) {
             write_real_database(p);
             std::string bytes = read_bytes(p);
             ASSERT_GT(bytes.size(), 4u * 4096u);
             std::fill(bytes.begin() + 2 * 4096, bytes.begin() + 3 * 4096, '\x5a');
             write_bytes(p, bytes);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const fs::path path = dir.path() / "app.db";
        c.damage(path);
        if (c.with_companions) {
            write_bytes(fs::path(path) += "-wal", "stale log frames");
            write_bytes(fs::path(path) += "-shm", "stale index");
        }
        const std::string before = read_bytes(path);
        ASSERT_TRUE(database_damage(path)) << "the case must be damage";
        const std::size_t errors_before = error_lines().size();

        Connection db = open_app_database_or_set_aside(path, kNow);
        EXPECT_EQ(get_schema_version(db), kSchemaVersion);
        EXPECT_EQ(count_rows(db, "matches"), 0);
        EXPECT_TRUE(holds_bytes(dir.path() / kBroken, before));
        if (c.with_companions) {
            EXPECT_TRUE(holds_bytes(dir.path() / (std::string(kBroken) + "-wal"), "stale log frames"));
            // The shared-memory index holds no data of its own: SQLite rebuilds it from the log
            // whenever a first connection opens the file, as the examination did.
            EXPECT_TRUE(fs::exists(dir.path() / (std::string(kBroken) + "-shm")));
        }
        const auto errors = error_lines();
        ASSERT_EQ(errors.size(), errors_before + 1);
        EXPECT_NE(errors.back().find((dir.path() / kBroken).string()), std::string::npos) << errors.back();
        EXPECT_NE(errors.back().find("原文件保留"), std::string::npos) << errors.back();
    }
}

TEST_F(DamagedDatabaseTest, ASoundFileIsLeftAsItIs)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::int64_t predictions;
    };
    const Case cases[] = {
        {"a real database", write_real_database, 3},
        {"no file yet", [](const fs::path&) {}, 0},
        {"an empty file", [](const fs::path& p) { write_bytes(p, ""); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        c.make(dir.path() / "app.db");
        EXPECT_EQ(database_damage(dir.path() / "app.db"), std::nullopt);
        Connection db = open_app_database_or_set_aside(dir.path() / "app.db", kNow);
        EXPECT_EQ(count_rows(db, "predictions"), c.predictions);
        EXPECT_TRUE(set_aside_names(dir.path()).empty());
    }
    EXPECT_TRUE(error_lines().empty());
}

TEST_F(DamagedDatabaseTest, NothingEverReplacesAFileSetAsideEarlier)
{
    write_bytes(db_path(), std::string(4096, 'a'));
    open_app_database_or_set_aside(db_path(), kNow);
    // The new database is damaged again within the same second.
    write_bytes(db_path(), std::string(4096, 'b'));
    fs::remove(fs::path(db_path()) += "-wal");
    fs::remove(fs::path(db_path()) += "-shm");
    open_app_database_or_set_aside(db_path(), kNow);

    EXPECT_EQ(set_aside_names(m_dir.path()), (std::vector<std::string>{kBroken, std::string(kBroken) + "-2"}));
    EXPECT_TRUE(holds_bytes(m_dir.path() / kBroken, std::string(4096, 'a')));
    EXPECT_TRUE(holds_bytes(m_dir.path() / (std::string(kBroken) + "-2"), std::string(4096, 'b')));
}

TEST_F(DamagedDatabaseTest, ALogWithoutItsDatabaseIsKeptAside)
{
    // A real log of a real database, whose main file the user deleted by hand. SQLite deletes
    // such a log when it creates the new file; it holds the old file's last writes.
    {
        Connection db = open_app_database(db_path());
        db.exec("PRAGMA wal_autocheckpoint = 0");
        db.exec("INSERT INTO predictions (match_id, pick) VALUES (7, 'DRAW')");
        fs::copy_file(fs::path(db_path()) += "-wal", m_dir.path() / "kept-wal");
    }
    fs::copy_file(m_dir.path() / "kept-wal", fs::path(db_path()) += "-wal", fs::copy_options::overwrite_existing);
    fs::remove(db_path());

    Connection db = open_app_database_or_set_aside(db_path(), kNow);
    EXPECT_EQ(count_rows(db, "predictions"), 0);
    EXPECT_TRUE(holds_bytes(m_dir.path() / (std::string(kBroken) + "-wal"), read_bytes(m_dir.path() / "kept-wal")));
    EXPECT_FALSE(fs::exists(m_dir.path() / kBroken));
    EXPECT_EQ(error_lines().size(), 1u);
}

// Runs `body` in a child process without root's right to ignore file modes (when the tests run
// as root), and returns what it returned; a throw that is not an AppError counts as -1.
int without_root(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(-2);
        int result = -1;
        try {
            result = body();
        } catch (...) {
        }
        ::_exit(result);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? static_cast<std::int8_t>(WEXITSTATUS(status)) : -3;
}

// Not damage: start-up ends with the opening's own error, as it did before, and nothing moves.
TEST_F(DamagedDatabaseTest, PermissionsAndADirectoryInTheWayStillFailTheStart)
{
    constexpr int kFailedWithAppError = 1;
    constexpr int kOpened = 0;
    const auto try_open = [](const fs::path& path) {
        return [path] {
            try {
                open_app_database_or_set_aside(path, kNow);
                return kOpened;
            } catch (const AppError&) {
                return kFailedWithAppError;
            }
        };
    };
    ::chmod(m_dir.path().c_str(), 0755);

    struct Case {
        const char* name;
        std::function<void(const fs::path& dir)> arrange;
        bool drop_root;
    };
    const Case cases[] = {
        {"app.db is a directory", [](const fs::path& dir) { fs::create_directory(dir / "app.db"); }, false},
        {"app.db unreadable",
         [](const fs::path& dir) {
             write_real_database(dir / "app.db");
             ::chmod((dir / "app.db").c_str(), 0000);
         },
         true},
        {"data directory unwritable",
         [](const fs::path& dir) {
             write_real_database(dir / "app.db");
             ::chmod((dir / "app.db").c_str(), 0666);
             ::chmod(dir.c_str(), 0555);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = m_dir.path() / c.name;
        fs::create_directory(dir);
        ::chmod(dir.c_str(), 0777);
        c.arrange(dir);
        const bool was_directory = fs::is_directory(dir / "app.db");
        const std::string before = was_directory ? std::string() : read_bytes(dir / "app.db");

        const auto open = try_open(dir / "app.db");
        EXPECT_EQ(c.drop_root ? without_root(open) : open(), kFailedWithAppError);

        ::chmod(dir.c_str(), 0777);
        ::chmod((dir / "app.db").c_str(), was_directory ? 0755 : 0644);
        EXPECT_TRUE(set_aside_names(dir).empty());
        if (was_directory)
            EXPECT_TRUE(fs::is_directory(dir / "app.db"));
        else
            EXPECT_TRUE(holds_bytes(dir / "app.db", before));
    }
    EXPECT_TRUE(error_lines().empty());
}

} // namespace
} // namespace terrace
